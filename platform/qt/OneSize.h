#pragma once
// A top-level window of one size (a form's client area, a message box).

#include <QObject>
#include <QSize>

class QWidget;

// Keeps a window at one size. On X11 that is the toolkit's fixed size. On
// Wayland the compositor may maximise the window or put it full screen (its
// key bindings, the maximise button of the toolkit's own title bar), and
// ends the connection of a window whose size contradicts a maximised state
// it acknowledged: there the window takes the size it is given, leaves the
// state again once it has drawn one frame in it, and then comes back to its
// size; any other size the compositor asks (a drag of the frame) is not
// taken.
class OneSizeKeeper final : public QObject {
public:
    explicit OneSizeKeeper(QWidget& window);
    void SetSize(QSize size);
    // While the window has (or is leaving) another size that the compositor
    // gave it.
    bool InOtherSize() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window_;
    QSize size_;
    bool leavingState_ = false;
    bool leaveAfterFrame_ = false;
};
