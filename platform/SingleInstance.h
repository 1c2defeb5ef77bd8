#pragma once
// One copy of the program per user at a time. The first copy holds a lock
// that only its own user can see and that dies with the process; a later copy
// finds the lock held, asks the running copy to come forward (passing on the
// desktop's activation token) and ends without touching anything.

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
    // True when another copy runs and its request to come forward reached
    // that copy; standard error has said why when it did not.
    bool HandedOver() const;

    // In the first copy: bring this form forward (restored when minimised)
    // whenever a later copy asks.
    void Serve(Form& form);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
