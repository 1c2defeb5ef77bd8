#pragma once
// For tests only: the window behind a control or form on Windows.

#include "platform/win32/Peers.h"

inline HWND WindowOf(const Control& control)
{
    return control.Peer().window;
}

inline HWND WindowOf(const Form& form)
{
    return form.Peer().window;
}
