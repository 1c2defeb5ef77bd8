#include "FirstFrame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <ctime>

FirstFrame::FirstFrame(std::set<const QWidget*> windows)
    : unpainted_(std::move(windows))
{
    QCoreApplication::instance()->installEventFilter(this);
}

bool FirstFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && watched->isWidgetType()) {
        unpainted_.erase(static_cast<QWidget*>(watched)->window());
        // The frame is complete once the paint of the whole window is done,
        // that is, when the event loop next gets control.
        if (unpainted_.empty() && !reporting_) {
            reporting_ = true;
            QTimer::singleShot(0, this, [this] { report(); });
        }
    }
    return false;
}

void FirstFrame::report()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    std::fflush(stdout);
    std::_Exit(0);
}
