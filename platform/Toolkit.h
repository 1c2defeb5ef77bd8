#pragma once
// What each toolkit's side (platform/qt/, platform/win32/) gives the shared
// half of the layer, besides the private members of the interface's classes:
// the primitives that the rules of platform/*.cpp are written over. Only the
// layer's own sources include this.

#include "platform/Dialogs.h"

#include <string>
#include <vector>

enum class BoxIcon {
    Information,
    Warning,
    Question,
    Error,
};

struct BoxButton {
    std::string text;  // an '&' before the letter that presses it
    ModalAnswer answer;
};

// Draws a message box with the system's icon of this kind, the caption, the
// text (Windows-1252 bytes, shown as they are) and the buttons in this
// order, the first the default; centres it over the window the user works
// in (an open modal box or form first, else the form shown last) or, with
// none, on the screen; runs it modally; gives the activation back to that
// window. Returns the answer of the button pressed, escape for Esc, None for
// the box's own close button. The caption is ASCII or the program's title
// as ProgramTitle() gives it.
ModalAnswer RunMessageBox(BoxIcon icon, const std::string& caption, const std::string& text,
                          const std::vector<BoxButton>& buttons, ModalAnswer escape);

// The system's own beep.
void SystemBeep();
