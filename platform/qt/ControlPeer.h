#pragma once
// The Qt side of a control: the widget that it owns.

#include "platform/Control.h"

#include <QPointer>
#include <QWidget>

class ControlPeer {
public:
    // Takes the widget, which goes with the peer (unless its parent took it
    // along first).
    explicit ControlPeer(QWidget* widget) : widget_(widget) {}
    ~ControlPeer() { delete widget_.data(); }
    ControlPeer(const ControlPeer&) = delete;
    ControlPeer& operator=(const ControlPeer&) = delete;

    // Null once the widget has gone.
    QWidget* Widget() const { return widget_.data(); }

private:
    QPointer<QWidget> widget_;
};

// A control's widget, of the kind that the control made it.
template <class Kind>
Kind* WidgetOf(const Control& control)
{
    return static_cast<Kind*>(control.Peer().Widget());
}
