#pragma once
// A top-level window of fixed size. The form keeps its own focus: it decides
// which control is active, runs the exit notification of the control left and
// the enter notification of the control reached, in that order and before the
// call that moved the focus returns, whatever the toolkit's activation state.
// Tab and Shift+Tab walk the tab order; focus that the toolkit gives a control
// for any reason (a click, a screen reader, the window manager activating the
// window) goes the same way.

#include "platform/Control.h"
#include "platform/core/Types.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class FormPeer;

enum class FormBorder {
    Single,  // fixed size, system menu and minimize button only
    None,    // no border, no title bar
};

class Form : public ControlHost {
public:
    explicit Form(std::string name);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    const std::string& Name() const { return name_; }

    void SetCaption(const std::string& caption);
    std::string Caption() const;
    void SetClientSize(int width, int height);
    void SetBorder(FormBorder border);
    void SetColour(TColour background);
    void SetDefaultFont(const FontSpec& font);
    // What a screen reader calls the window (else its caption).
    void SetAccessibleName(const std::string& name);

    // Tab walks these in order (controls that are hidden or cannot take the
    // focus are passed over), wrapping at both ends.
    void SetTabOrder(std::vector<Control*> order);
    const std::vector<Control*>& TabOrder() const { return tabOrder_; }

    Control* ActiveControl() const { return active_; }
    // The one path of every focus move. An error raised by OnExit or OnEnter
    // is shown by the default error handler and does not stop the move.
    void FocusControl(Control* control);

    // Shows the form centred on the screen (the first time; afterwards where
    // it was) and runs OnShow.
    void Show();
    bool Visible() const;
    // Shows the form modally, over the form shown before it (its transient
    // parent for the window manager), and runs a nested event loop until
    // ModalResult is set; then hides it and returns that result.
    int ShowModal();
    void SetModalResult(int result);
    int ModalResult() const { return modalResult_; }

    // Asks the form to close: runs OnCloseQuery(canClose = true), and hides
    // the form unless the handler set canClose to false. Closing the main form
    // of an Application ends its event loop. The title bar's close button and
    // the system menu come here too.
    void Close();

    // Brings the form in front of other windows, restoring it when minimised;
    // a modal box that is open (the About box, a question) comes in front of
    // it and gets the focus, as the form cannot take input meanwhile. A form
    // that has not been shown yet stays hidden; only such a box comes. The
    // token of the desktop's activation (a start-up id on X11) goes along.
    // False when nothing came forward (the form not shown yet, no box).
    bool BringToFront(const std::string& activationToken = {});
    // Brings the open modal box, if any, in front with the focus (also one
    // that is up before any form, as the missing-file warning); false when
    // no box is open.
    static bool BringModalBoxToFront(const std::string& activationToken = {});

    // Runs action once the form's first frame has reached the screen, in an
    // event-loop turn of its own after that frame; actions run in the order
    // given. From the first of these calls until the actions have run, the
    // form takes no key or mouse input. After the first frame, runs action at
    // once.
    void AfterFirstFrame(NotifyEvent action);
    bool FirstFrameOnScreen() const { return frameOnScreen_; }

    // OnShow runs each time the form is shown, after it has become visible and
    // before it is painted; it may open a modal form.
    NotifyEvent OnShow;
    // OnHide runs each time the program hides the form.
    NotifyEvent OnHide;
    CloseQueryEvent OnCloseQuery;

    // The toolkit's side of the form (its window); only the layer's
    // implementation knows what it holds.
    FormPeer& Peer() const { return *peer_; }

private:
    friend class Application;
    friend class FormWindowEvents;
    FormPeer& HostPeer() const override { return Peer(); }
    void Attach(Control* control) override;
    void Detach(Control* control) override;
    void FocusOn(Control* control) override { FocusControl(control); }
    const Control* FocusedControl() const override { return active_; }
    void FocusNext(bool backwards);
    void MoveFocus(Control* control, bool byMouse);
    bool CanFocus(const Control* control) const;
    const std::vector<Control*>& WalkOrder() const;
    // The toolkit's focus follows the form's; with no active control yet,
    // the first control of the tab order becomes active.
    void FollowFocus();
    // The form's window has painted a frame.
    void FramePainted();
    void FirstFrameShown();
    bool HoldsInput() const { return !afterFirstFrame_.empty(); }
    // A notification of the form itself, unless it is being taken apart.
    void Notify(const NotifyEvent& event);
    // The toolkit's side of closing: whether a modal loop runs, ending it,
    // and hiding the window (which ends the event loop of a main form).
    bool InModalLoop() const;
    void EndModalLoop();
    void HideOnClose();
    // The toolkit's steps of Show, BringToFront and ShowModal (Form.cpp
    // holds their order): the window placed before its first show (centred
    // on the screen, frame and all), shown, raised and activated, painted
    // at once where the toolkit paints only from its loop; restored from
    // minimised, shown and raised, activated with the desktop's token; made
    // modal over the window the user worked in, the modal run (shown()
    // opens it; it ends as soon as ended() holds or EndModalLoop() is
    // called), and the window hidden with the activation given back.
    void PlaceForFirstShow();
    void ShowWindow(bool wasVisible);
    void PaintShown();
    void RestoreWindow();
    void ActivateWindow(const std::string& activationToken);
    void BeginModal();
    void RunModal(const NotifyEvent& shown, const std::function<bool()>& ended);
    void EndModal();
    // The first step of a form's destructor on every toolkit: no control,
    // notification or focus move reaches it any more, and a modal loop it
    // runs ends.
    void TakeApart();

    std::string name_;
    std::unique_ptr<FormPeer> peer_;
    std::vector<Control*> controls_;  // creation order
    std::vector<Control*> tabOrder_;
    mutable std::vector<Control*> walk_;
    Control* active_ = nullptr;
    Control* pending_ = nullptr;      // target of the move in progress
    bool moving_ = false;
    int modalResult_ = 0;
    bool shownOnce_ = false;
    bool frameOnScreen_ = false;
    bool frameQueued_ = false;
    std::vector<NotifyEvent> afterFirstFrame_;
    bool takenApart_ = false;  // a control or the form itself is going

    static Form* mainForm_;
};
