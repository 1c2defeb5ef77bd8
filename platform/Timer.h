#pragma once
// A timer on the user-interface thread; it also ticks while a modal box is
// open. OnTimer runs under the default error handler. A new timer is
// enabled, with an interval of 1000 ms.

#include "platform/core/Types.h"

#include <memory>

class Timer {
public:
    Timer();
    ~Timer();
    void SetInterval(int milliseconds);
    void SetEnabled(bool enabled);
    bool Enabled() const;
    NotifyEvent OnTimer;
private:
    // The toolkit's side: makes its timer tick every interval_ while
    // enabled_ and interval_ > 0, and keeps it still otherwise.
    void Apply();

    int interval_ = 1000;
    bool enabled_ = true;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
