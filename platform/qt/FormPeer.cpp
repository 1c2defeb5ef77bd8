#include "platform/qt/FormPeer.h"

#include "platform/qt/TypedKey.h"
#include "platform/qt/WindowOrder.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

namespace {

constexpr Qt::WindowStates resizedStates = Qt::WindowMaximized | Qt::WindowFullScreen;

bool onWayland()
{
    return QGuiApplication::platformName().startsWith(u"wayland");
}

bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

} // namespace

FormPeer::FormPeer(std::unique_ptr<FormEvents> events) : QWidget(nullptr, Qt::Window), form_(std::move(events))
{
    setFocusPolicy(Qt::NoFocus);
}

FormPeer::~FormPeer()
{
    ForgetShown(this);
}

void FormPeer::Watch(QWidget* controlWidget)
{
    controlWidget->installEventFilter(this);
    for (QWidget* inner : controlWidget->findChildren<QWidget*>())
        inner->installEventFilter(this);
}

void FormPeer::FocusOn(const QObject* controlWidget)
{
    form_->FocusOn(controlWidget, false);
}

bool FormPeer::event(QEvent* event)
{
    if (form_->HoldsInput() && isInput(event->type()))
        return true;
    bool backwards = false;
    if (event->type() == QEvent::KeyPress && IsFocusKey(*static_cast<QKeyEvent*>(event), &backwards)) {
        form_->FocusNext(backwards);
        return true;
    }
    return QWidget::event(event);
}

bool FormPeer::eventFilter(QObject* watched, QEvent* event)
{
    if (form_->HoldsInput() && isInput(event->type()))
        return true;
    switch (event->type()) {
    case QEvent::KeyPress: {
        bool backwards = false;
        if (IsFocusKey(*static_cast<QKeyEvent*>(event), &backwards)) {
            form_->FocusNext(backwards);
            return true;
        }
        break;
    }
    case QEvent::ShortcutOverride:
        // Tab must reach the form as a key press, whatever the widget thinks.
        if (IsFocusKey(*static_cast<QKeyEvent*>(event)))
            event->accept();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        form_->FocusOn(watched, true);
        break;
    case QEvent::FocusIn:
        // Whatever gave it (a click, a screen reader, the window manager's
        // activation, a closing menu): the form decides whether it moves.
        form_->FocusOn(watched, static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason);
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void FormPeer::closeEvent(QCloseEvent* event)
{
    // The form decides; it hides the window itself when it may close.
    event->ignore();
    form_->CloseRequested();
}

void FormPeer::showEvent(QShowEvent* event)
{
    NoteShown(this);
    QWidget::showEvent(event);
}

void FormPeer::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        form_->Hidden();
}

void FormPeer::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    form_->FramePainted();
    if (leaveAfterFrame_) {
        leaveAfterFrame_ = false;
        // Once the frame has gone to the display.
        QTimer::singleShot(0, this, [this] {
            if (windowState() & resizedStates)
                setWindowState(windowState() & ~resizedStates);
        });
    }
}

void FormPeer::SetOneSize(QSize size)
{
    oneSize_ = size;
    if (!onWayland()) {
        setFixedSize(size);
        return;
    }
    // On Wayland the size is held here rather than by the toolkit's
    // limits, which would keep the window from taking the size of a
    // maximised state that it has to acknowledge first.
    setMinimumSize(size);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(size);
}

void FormPeer::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The window has one size. On X11 it offers no maximise; a Wayland
    // compositor (its key bindings, or the maximise button of the toolkit's
    // own title bar) may maximise it or put it full screen: the window
    // takes that state as asked and leaves it again at once.
    // The state is left once the window has drawn a frame in it: Weston
    // does not answer a request to leave a state whose frame it has not had.
    if (event->type() == QEvent::WindowStateChange && (windowState() & resizedStates)) {
        leavingState_ = true;
        leaveAfterFrame_ = true;
        update();
    }
}

void FormPeer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The window keeps the size of the state it leaves until the compositor
    // has answered with a configure outside it (the toolkit then brings
    // back the size from before). A size that the compositor asks for
    // outside those states (a drag of the frame) is not taken.
    if (!oneSize_.isValid())
        return;
    if (size() == oneSize_)
        leavingState_ = false;
    else if (!leavingState_ && !(windowState() & resizedStates))
        resize(oneSize_);
}

bool FormPeer::focusNextPrevChild(bool)
{
    // Qt asks this when the window is activated without a focus child; the
    // Tab keys never get here, the filter above takes them.
    form_->FollowFocus();
    return true;
}
