#pragma once
// For tests only: the window behind a control or form on Windows.

#include "platform/win32/ControlPeer.h"
#include "platform/win32/FormPeer.h"
#include "platform/win32/WindowOrder.h"

inline HWND WindowOf(const Control& control)
{
    return control.Peer().window;
}

inline HWND WindowOf(const Form& form)
{
    return form.Peer().window;
}
