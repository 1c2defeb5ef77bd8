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
    moveFocus(control, false);
}

void Form::moveFocus(Control* control, bool byMouse)
{
    if (takenApart_ || !control || &control->Owner() != this || !control->TakesFocus())
        return;
    if (moving_) {
        // An exit notification moved the focus elsewhere: go there instead.
        pending_ = control;
        return;
    }
    if (control == active_) {
        followFocus();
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
    followFocus();
    Guarded(active_->OnEnter);
}

void Form::focusNext(bool backwards)
{
    const std::vector<Control*>& order = walkOrder();
    const int count = int(order.size());
    if (count == 0)
        return;
    const auto at = std::find(order.begin(), order.end(), active_);
    int index = at == order.end() ? (backwards ? count : -1) : int(at - order.begin());
    for (int step = 0; step < count; ++step) {
        index = (index + (backwards ? count - 1 : 1)) % count;
        if (canFocus(order[std::size_t(index)])) {
            FocusControl(order[std::size_t(index)]);
            return;
        }
    }
}

const std::vector<Control*>& Form::walkOrder() const
{
    if (!tabOrder_.empty())
        return tabOrder_;
    walk_.clear();
    std::copy_if(controls_.begin(), controls_.end(), std::back_inserter(walk_),
                 [](const Control* c) { return c->TakesFocus(); });
    return walk_;
}

bool Form::canFocus(const Control* control) const
{
    return control->TakesFocus() && control->canTakeFocus();
}

void Form::followFocus()
{
    if (takenApart_)
        return;
    if (!active_) {
        for (Control* control : walkOrder()) {
            if (canFocus(control)) {
                FocusControl(control);
                return;
            }
        }
        return;
    }
    active_->takeToolkitFocus();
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

void Form::firstFrameOnScreen()
{
    frameOnScreen_ = true;
    std::vector<NotifyEvent> actions;
    actions.swap(afterFirstFrame_);
    for (NotifyEvent& action : actions)
        notify(action);
}

void Form::takeApart()
{
    takenApart_ = true;
    for (Control* control : controls_)
        control->attached_ = false;
    controls_.clear();
    tabOrder_.clear();
    active_ = pending_ = nullptr;
    if (mainForm_ == this)
        mainForm_ = nullptr;
    endModalLoop();
}

void Form::notify(const NotifyEvent& event)
{
    if (!takenApart_)
        Guarded(event);
}

void Form::Show()
{
    if (!shownOnce_) {
        shownOnce_ = true;
        placeForFirstShow();
    }
    const bool wasVisible = Visible();
    showWindow(wasVisible);
    if (!wasVisible)
        notify(OnShow);
    paintShown();
    followFocus();
}

bool Form::BringToFront(const std::string& activationToken)
{
    // Before its first show the window stays hidden: it must not show early.
    if (shownOnce_)
        restoreWindow();
    if (BringModalBoxToFront(activationToken))
        return true;
    if (shownOnce_)
        activateWindow(activationToken);
    return shownOnce_;
}

int Form::ShowModal()
{
    modalResult_ = 0;
    beginModal();
    // The run is open before the form shows (and OnShow runs); it ends with
    // a modal result, or as the form is hidden.
    runModal([this] { Show(); }, [this] { return modalResult_ != 0 || !Visible(); });
    endModal();
    return modalResult_;
}

void Form::SetModalResult(int result)
{
    modalResult_ = result;
    if (result != 0)
        endModalLoop();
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
    if (inModalLoop()) {
        SetModalResult(modalResult_ != 0 ? modalResult_ : CancelResult);
        return;
    }
    hideOnClose();
}
