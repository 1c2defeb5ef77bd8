#pragma once
// The forms in the order they were shown, and the modal box open now: they
// tell a message box (and a modal form) the window it belongs over.

#include <windows.h>

// The window of the modal box or form open now, if any (Dialogs.cpp and
// Form.cpp put theirs here while they run).
HWND& OpenModalBox();
// The last form shown that is still visible.
HWND LastShownForm();
// A form's window has been shown: it is now the last one.
void NoteShown(HWND window);
// A form's window goes.
void ForgetShown(HWND window);
