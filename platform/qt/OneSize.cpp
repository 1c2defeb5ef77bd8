#include "platform/qt/OneSize.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

namespace {

constexpr Qt::WindowStates ResizedStates = Qt::WindowMaximized | Qt::WindowFullScreen;

bool OnWayland()
{
    return QGuiApplication::platformName().startsWith(u"wayland");
}

}  // namespace

OneSizeKeeper::OneSizeKeeper(QWidget& window) : QObject(&window), window_(window)
{
    window.installEventFilter(this);
}

void OneSizeKeeper::SetSize(QSize size)
{
    size_ = size;
    if (!OnWayland()) {
        window_.setFixedSize(size);
        return;
    }
    // The size is held here rather than by the toolkit's limits, which would
    // keep the window from taking the size of a maximised state.
    window_.setMinimumSize(size);
    window_.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (!InOtherSize())
        window_.resize(size);
}

bool OneSizeKeeper::InOtherSize() const
{
    return leavingState_ || (window_.windowState() & ResizedStates);
}

bool OneSizeKeeper::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &window_ || !size_.isValid())
        return false;
    switch (event->type()) {
    case QEvent::WindowStateChange:
        // Left once the window has drawn a frame in the state: Weston does
        // not answer a request to leave a state whose frame it has not had.
        if (window_.windowState() & ResizedStates) {
            leavingState_ = true;
            leaveAfterFrame_ = true;
            window_.update();
        }
        break;
    case QEvent::Paint:
        if (leaveAfterFrame_) {
            leaveAfterFrame_ = false;
            // Runs once this frame has gone to the display.
            QTimer::singleShot(0, this, [this] {
                if (window_.windowState() & ResizedStates)
                    window_.setWindowState(window_.windowState() & ~ResizedStates);
            });
        }
        break;
    case QEvent::Resize:
        // The window keeps the size of the state it leaves until the
        // compositor's answer brings back the size from before.
        if (window_.size() == size_)
            leavingState_ = false;
        else if (!leavingState_ && !(window_.windowState() & ResizedStates))
            QTimer::singleShot(0, this, [this] {
                if (!leavingState_ && !(window_.windowState() & ResizedStates) && window_.size() != size_)
                    window_.resize(size_);
            });
        break;
    default:
        break;
    }
    return false;
}
