// The toolkit-free half of a form: its focus moves and tab walk, the first
// frame's actions, the order of the steps that show it, bring it forward and
// run it modally, and closing. The toolkit's half is platform/qt/Form.cpp,
// platform/win32/Form.cpp.
#include "platform/Form.h"

#include "platform/ErrorHandler.h"

#include <algorithm>

Form* Form::mainForm_ = nullptr;

namespace {

constexpr int CancelResult = 2;

} // namespace

void Form::SetTabOrder(std::vector<Control*> order)
{
    tabOrder_ = std::move(order);
}

void Form::FocusControl(Control* control)
{
    MoveFocus(control, false);
}

void Form::MoveFocus(Control* control, bool byMouse)
{
    if (takenApart_ || !control || &control->Owner() != this || !control->TakesFocus())
        return;
    if (moving_) {
        // An exit notification moved the focus elsewhere: go there instead.
        pending_ = control;
        return;
    }
    if (control == active_) {
        FollowFocus();
        return;
    }
    Control* left = active_;
    moving_ = true;
    pending_ = control;
    if (left)
        Guarded(left->OnExit);
    moving_ = false;
    active_ = pending_;
    pending_ = nullptr;
    if (!active_)
        return;
    active_->Entering(byMouse);
    FollowFocus();
    Guarded(active_->OnEnter);
}

void Form::FocusNext(bool backwards)
{
    const std::vector<Control*>& order = WalkOrder();
    const int count = int(order.size());
    if (count == 0)
        return;
    const auto at = std::find(order.begin(), order.end(), active_);
    int index = at == order.end() ? (backwards ? count : -1) : int(at - order.begin());
    for (int step = 0; step < count; ++step) {
        index = (index + (backwards ? count - 1 : 1)) % count;
        if (CanFocus(order[std::size_t(index)])) {
            FocusControl(order[std::size_t(index)]);
            return;
        }
    }
}

const std::vector<Control*>& Form::WalkOrder() const
{
    if (!tabOrder_.empty())
        return tabOrder_;
    walk_.clear();
    std::copy_if(controls_.begin(), controls_.end(), std::back_inserter(walk_),
                 [](const Control* c) { return c->TakesFocus(); });
    return walk_;
}

bool Form::CanFocus(const Control* control) const
{
    return control->TakesFocus() && control->CanTakeFocus();
}

void Form::FollowFocus()
{
    if (takenApart_)
        return;
    if (!active_) {
        for (Control* control : WalkOrder()) {
            if (CanFocus(control)) {
                FocusControl(control);
                return;
            }
        }
        return;
    }
    active_->TakeToolkitFocus();
}

void Form::Attach(Control* control)
{
    controls_.push_back(control);
}

void Form::Detach(Control* control)
{
    takenApart_ = true;
    std::erase(controls_, control);
    std::erase(tabOrder_, control);
    if (active_ == control)
        active_ = nullptr;
    if (pending_ == control)
        pending_ = nullptr;
}

void Form::AfterFirstFrame(NotifyEvent action)
{
    if (frameOnScreen_) {
        Guarded(action);
        return;
    }
    afterFirstFrame_.push_back(std::move(action));
}

void Form::FirstFrameShown()
{
    frameOnScreen_ = true;
    std::vector<NotifyEvent> actions;
    actions.swap(afterFirstFrame_);
    for (NotifyEvent& action : actions)
        Notify(action);
}

void Form::TakeApart()
{
    takenApart_ = true;
    for (Control* control : controls_)
        control->attached_ = false;
    controls_.clear();
    tabOrder_.clear();
    active_ = pending_ = nullptr;
    if (mainForm_ == this)
        mainForm_ = nullptr;
    EndModalLoop();
}

void Form::Notify(const NotifyEvent& event)
{
    if (!takenApart_)
        Guarded(event);
}

void Form::Show()
{
    if (!shownOnce_) {
        shownOnce_ = true;
        PlaceForFirstShow();
    }
    const bool wasVisible = Visible();
    ShowWindow(wasVisible);
    if (!wasVisible)
        Notify(OnShow);
    PaintShown();
    FollowFocus();
}

bool Form::BringToFront(const std::string& activationToken)
{
    // Before its first show the window stays hidden: it must not show early.
    if (shownOnce_)
        RestoreWindow();
    if (BringModalBoxToFront(activationToken))
        return true;
    if (shownOnce_)
        ActivateWindow(activationToken);
    return shownOnce_;
}

int Form::ShowModal()
{
    modalResult_ = 0;
    BeginModal();
    // The run is open before the form shows (and OnShow runs); it ends with
    // a modal result, or as the form is hidden.
    RunModal([this] { Show(); }, [this] { return modalResult_ != 0 || !Visible(); });
    EndModal();
    return modalResult_;
}

void Form::SetModalResult(int result)
{
    modalResult_ = result;
    if (result != 0)
        EndModalLoop();
}

void Form::Close()
{
    // A form whose controls are going can no longer ask whether it may
    // close, and must not close without asking.
    if (takenApart_)
        return;
    bool canClose = true;
    if (OnCloseQuery) {
        bool failed = true;
        Guarded([&] {
            OnCloseQuery(canClose);
            failed = false;
        });
        if (failed)
            return;
    }
    if (!canClose)
        return;
    if (InModalLoop()) {
        SetModalResult(modalResult_ != 0 ? modalResult_ : CancelResult);
        return;
    }
    HideOnClose();
}
