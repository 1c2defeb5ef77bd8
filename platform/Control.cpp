// The toolkit-free half of a control; the toolkit's is platform/qt/Control.cpp.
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
