#include "platform/Control.h"

bool Control::Focused() const
{
    return attached_ && owner_.FocusedControl() == this;
}

void Control::SetFocus()
{
    if (attached_)
        owner_.FocusOn(this);
}
