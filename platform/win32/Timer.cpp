#include "platform/Timer.h"

#include "platform/ErrorHandler.h"

#include <windows.h>

#include <map>

// Timers tick through the thread's message queue, and so in every modal
// loop (boxes, the About box) as well.
struct Timer::Impl {
    Timer* owner = nullptr;
    UINT_PTR id = 0;

    static std::map<UINT_PTR, Impl*>& running()
    {
        static std::map<UINT_PTR, Impl*> timers;
        return timers;
    }
    static void CALLBACK tick(HWND, UINT, UINT_PTR id, DWORD)
    {
        if (const auto found = running().find(id); found != running().end())
            Guarded(found->second->owner->OnTimer);
    }
    void stop()
    {
        if (id) {
            KillTimer(nullptr, id);
            running().erase(id);
            id = 0;
        }
    }
    void start(int interval)
    {
        id = SetTimer(nullptr, 0, UINT(interval), &Impl::tick);
        if (id)
            running()[id] = this;
    }
};

// An interval of 0 keeps the timer still, as a disabled one.
void Timer::apply()
{
    impl_->stop();
    if (enabled_ && interval_ > 0)
        impl_->start(interval_);
}

Timer::Timer() : impl_(std::make_unique<Impl>())
{
    impl_->owner = this;
    apply();
}

Timer::~Timer()
{
    impl_->stop();
}
