/*
 * Prints a time stamp after the first paint of each awaited window: an application-wide event
 * filter spots the paint, a zero timer defers Report to the event loop, and the last report ends
 * the process or calls afterLastFrame.
 */
#include "bench/FirstFrame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <ctime>

FirstFrame::FirstFrame(std::set<std::string> windows)
    : unseen_(std::move(windows))
{
    // The application object must exist already.
    QCoreApplication::instance()->installEventFilter(this);
}

bool FirstFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && watched->isWidgetType()) {
        // Child widgets get paint events too, so the name comes from their top-level window;
        // queued_ lets only the first paint start a timer.
        const std::string name = static_cast<QWidget*>(watched)->window()->objectName().toStdString();
        // The frame is complete once the paint of the whole window is done,
        // that is, when the event loop next gets control.
        if (unseen_.contains(name) && queued_.insert(name).second)
            QTimer::singleShot(0, this, [this, name] { Report(name); });
    }
    return false;
}

void FirstFrame::Report(const std::string& window)
{
    QGuiApplication::sync();
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("%s %lld\n", window.c_str(), static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    // Needed because _Exit is not sure to flush stdio buffers.
    std::fflush(stdout);
    unseen_.erase(window);
    if (!unseen_.empty())
        return;
    QCoreApplication::instance()->removeEventFilter(this);
    if (afterLastFrame)
        afterLastFrame();
    else
        std::_Exit(0);
}
