#pragma once
// Watches for the first frames of some top-level windows, named by their
// object names. When a window's first frame has reached the display (the
// turn after its paint, then a round trip to the display server, as the
// program itself waits before it opens its About box), it writes
// "<name> <CLOCK_MONOTONIC nanoseconds>" to standard output; once every
// window has been seen it ends the process at once, so that the start-up
// benchmark's driver can compare the times with the time it started it.

#include <QObject>

#include <functional>
#include <set>
#include <string>

class FirstFrame : public QObject {
public:
    // Installs itself on the application; windows: their object names, in
    // the order their frames are awaited.
    explicit FirstFrame(std::set<std::string> windows);

    // What happens after the last frame, instead of ending the process.
    std::function<void()> afterLastFrame;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Report(const std::string& window);

    std::set<std::string> unseen_;
    std::set<std::string> queued_;
};
