#pragma once
// One copy of the program per user at a time. The first copy holds a lock
// that only its own user can see and that dies with the process; a later copy
// finds the lock held, asks the running copy to come forward (passing on the
// desktop's activation token), learns from its answer whether it could, and
// ends without touching anything.

#include <memory>
#include <string>

class Form;

class SingleInstanceGuard {
public:
    // name: the application title, the executable's base name.
    explicit SingleInstanceGuard(const std::string& name);
    ~SingleInstanceGuard();

    // True when another copy already ran when the guard was created; that
    // copy has then been asked to bring its window forward.
    bool AnotherCopyRuns() const;

    // What the request to come forward did, as the running copy answered.
    enum class Forward {
        NotReached,  // no running copy took it; standard error has said why
        Brought,     // the running copy brought its window (or its open box) forward
        Asked,       // it asked the desktop to, with this start's activation token
        Unable,      // it could not (on Wayland without a token), or did not say
    };
    Forward Outcome() const;

    // In the first copy: bring this form forward (restored when minimised)
    // whenever a later copy asks.
    void Serve(Form& form);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
