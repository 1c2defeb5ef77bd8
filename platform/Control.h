#pragma once
// The base of every control of a form: place, look, visibility and the
// focus notifications. Controls are owned by their window and live as long
// as it does; each control owns its peer, the toolkit's side of it (its
// widget), which the layer's implementation makes and alone can see into.
//
// Teardown, for every kind of control: as a control begins to go, it runs
// no notification any more and its peer calls nothing into it (see
// FromPeer), before the peer goes; and the window it sat on runs no
// notification of its own nor any focus move from then on (the first control
// to go means that the window is being taken apart). So no window clears its
// handlers by hand.

#include "platform/core/Types.h"

#include <memory>
#include <string>

class Control;
class ControlPeer;
class Form;
class FormPeer;

// What a control needs of the window it sits on. Form is that window; the
// control knows it only through this, so that forms build on controls and
// not the other way round.
class ControlHost {
protected:
    ~ControlHost() = default;

private:
    friend class Control;
    virtual FormPeer& HostPeer() const = 0;
    virtual void Attach(Control* control) = 0;
    virtual void Detach(Control* control) = 0;
    virtual void FocusOn(Control* control) = 0;
    virtual const Control* FocusedControl() const = 0;
};

class Control {
public:
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const std::string& Name() const { return name_; }
    ControlHost& Owner() const { return owner_; }

    // Client coordinates of the parent (the form, or the panel it sits in).
    void SetBounds(int left, int top, int width, int height);
    Bounds GetBounds() const;
    int Top() const;
    void SetTop(int top);

    void SetVisible(bool visible);
    bool Visible() const;

    void SetColour(TColour background);
    void SetFont(const FontSpec& font);
    void SetFontColour(TColour colour);
    void SetCursor(Cursor cursor);
    // What a screen reader says for the control.
    void SetAccessibleName(const std::string& name);

    // Whether the control can hold the keyboard focus (edits do; pictures,
    // labels, lines and panels never do).
    bool TakesFocus() const { return takesFocus_; }
    bool Focused() const;
    // Moves the focus here through the form: the control left runs OnExit,
    // then this one runs OnEnter, both before SetFocus returns.
    void SetFocus();

    NotifyEvent OnEnter;
    NotifyEvent OnExit;

    // The toolkit's side of the control; only the layer's implementation
    // knows what it holds.
    ControlPeer& Peer() const { return *peer_; }

protected:
    // parent: the control this one sits in (a panel), or null for the form.
    Control(ControlHost& owner, std::string name, std::unique_ptr<ControlPeer>&& peer, bool takesFocus,
            Control* parent);
    // Whether SetColour paints the control's background (a transparent label
    // does not).
    virtual bool FillsBackground() const { return true; }
    // Runs after the font changed (a label sized to its text resizes).
    virtual void FontChanged() {}
    // Runs as the focus arrives, before OnEnter; byMouse when a click brought
    // it (an edit selects its whole text unless a click placed the caret).
    virtual void Entering(bool byMouse) { (void)byMouse; }

    // Every callback that a control kind gives its peer is made by this:
    // it calls call while the control is whole, and nothing (giving a
    // value-initialised result: no character for a key) once it has begun
    // to go.
    template <class Call>
    auto FromPeer(Call call)
    {
        return [this, call](auto... args) {
            if (goingAway_)
                return decltype(call(args...))();
            return call(args...);
        };
    }

private:
    friend class Form;
    // Whether the control is shown on its form and enabled, so that the
    // focus can go there; and the toolkit's focus put on it.
    bool CanTakeFocus() const;
    void TakeToolkitFocus();
    // The toolkit's last step as the control goes, once its form has let
    // go of it (a form that paints its controls repaints where it was).
    void LeaveToolkit();

    ControlHost& owner_;
    std::string name_;
    // The peer goes by the toolkit's hand, which alone knows its type.
    struct PeerDeleter {
        void operator()(ControlPeer* peer) const;
    };
    std::unique_ptr<ControlPeer, PeerDeleter> peer_;
    bool takesFocus_;
    bool attached_ = true;  // false once the form has gone
    bool goingAway_ = false;
};
