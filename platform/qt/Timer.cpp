#include "platform/Timer.h"

#include "platform/ErrorHandler.h"

#include <QTimer>

struct Timer::Impl {
    QTimer timer;
};

// An interval of 0 keeps the timer still, as a disabled one.
void Timer::Apply()
{
    if (enabled_ && interval_ > 0) {
        if (!impl_->timer.isActive() || impl_->timer.interval() != interval_)
            impl_->timer.start(interval_);
    } else {
        impl_->timer.stop();
    }
}

Timer::Timer() : impl_(std::make_unique<Impl>())
{
    QObject::connect(&impl_->timer, &QTimer::timeout, [this] { Guarded(OnTimer); });
    Apply();
}

Timer::~Timer() = default;
