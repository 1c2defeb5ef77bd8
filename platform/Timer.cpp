/*
 * Both setters store their value first and then call apply(), which works from the stored fields.
 */
#include "platform/Timer.h"

#include <algorithm>

void Timer::SetInterval(int milliseconds)
{
    interval_ = std::max(0, milliseconds);
    apply();
}

void Timer::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    apply();
}

bool Timer::Enabled() const
{
    return enabled_;
}
