#include "platform/Timer.h"

#include "platform/ErrorHandler.h"

#include <QTimer>

struct Timer::Impl {
    QTimer timer;
    int interval = 1000;
    bool enabled = true;

    // An interval of 0 keeps the timer still, as a disabled one.
    void apply()
    {
        if (enabled && interval > 0) {
            if (!timer.isActive() || timer.interval() != interval)
                timer.start(interval);
        } else {
            timer.stop();
        }
    }
};

Timer::Timer() : impl_(std::make_unique<Impl>())
{
    QObject::connect(&impl_->timer, &QTimer::timeout, [this] { Guarded(OnTimer); });
    impl_->apply();
}

Timer::~Timer() = default;

void Timer::SetInterval(int milliseconds)
{
    impl_->interval = std::max(0, milliseconds);
    impl_->apply();
}

void Timer::SetEnabled(bool enabled)
{
    impl_->enabled = enabled;
    impl_->apply();
}

bool Timer::Enabled() const
{
    return impl_->enabled;
}
