#pragma once
// Watches for the first painted frame of some top-level windows. Once each of
// them has been painted, it writes the CLOCK_MONOTONIC time in nanoseconds to
// standard output and ends the process at once, so that the start-up
// benchmark's driver can compare it with the time it started the process.

#include <QObject>

#include <set>

class QWidget;

class FirstFrame : public QObject {
public:
    // windows: the top-level widgets whose first paint counts.
    explicit FirstFrame(std::set<const QWidget*> windows);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void report();

    std::set<const QWidget*> unpainted_;
    bool reporting_ = false;
};
