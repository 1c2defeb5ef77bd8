// The toolkit-free half of a control: its teardown and its focus through the
// form. The toolkit's half is platform/qt/Control.cpp, platform/win32/Control.cpp.
#include "platform/Control.h"

Control::~Control()
{
    goingAway_ = true;
    if (attached_)
        owner_.Detach(this);
    LeaveToolkit();
}

bool Control::Focused() const
{
    return attached_ && owner_.FocusedControl() == this;
}

void Control::SetFocus()
{
    if (attached_)
        owner_.FocusOn(this);
}
