#pragma once
// Counts the system beeps while it lives, instead of sounding them.

class BeepCounter {
public:
    BeepCounter();
    ~BeepCounter();
    BeepCounter(const BeepCounter&) = delete;
    BeepCounter& operator=(const BeepCounter&) = delete;
    int Count() const { return count_; }

private:
    int count_ = 0;
};
