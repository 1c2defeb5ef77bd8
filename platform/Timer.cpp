/*
 * Each setter stores its value, then calls Apply; a negative interval becomes 0, which stops the
 * ticking.
 */
#include "platform/Timer.h"

#include <algorithm>

void Timer::SetInterval(int milliseconds)
{
    interval_ = std::max(0, milliseconds);
    Apply();
}

void Timer::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    Apply();
}

bool Timer::Enabled() const
{
    return enabled_;
}
