#include "platform/Timer.h"

#include "platform/ErrorHandler.h"

#include <windows.h>

#include <map>

// Timers tick through the thread's message queue, and so in every modal
// loop (boxes, the About box) as well.
struct Timer::Impl {
    Timer* owner = nullptr;
    UINT_PTR id = 0;

    static std::map<UINT_PTR, Impl*>& Running()
    {
        static std::map<UINT_PTR, Impl*> timers;
        return timers;
    }
    static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD)
    {
        if (const auto found = Running().find(id); found != Running().end())
            Guarded(found->second->owner->OnTimer);
    }
    void Stop()
    {
        if (id) {
            KillTimer(nullptr, id);
            Running().erase(id);
            id = 0;
        }
    }
    void Start(int interval)
    {
        id = SetTimer(nullptr, 0, UINT(interval), &Impl::Tick);
        if (id)
            Running()[id] = this;
    }
};

// An interval of 0 keeps the timer still, as a disabled one.
void Timer::Apply()
{
    impl_->Stop();
    if (enabled_ && interval_ > 0)
        impl_->Start(interval_);
}

Timer::Timer() : impl_(std::make_unique<Impl>())
{
    impl_->owner = this;
    Apply();
}

Timer::~Timer()
{
    impl_->Stop();
}
