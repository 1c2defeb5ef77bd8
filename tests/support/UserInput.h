#pragma once
// Real key and mouse events sent to the window layer's controls, as a person
// would make them.

#include <QString>
#include <Qt>

class Control;
class Form;

// One key, e.g. PressKey(edit, Qt::Key_Return) or Qt::Key_V with Ctrl.
void PressKey(Control& control, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Types each character as a key press of its own (any character, also ones
// outside Windows-1252); "\r" is the Enter key, "\x1b" Esc, "\b" Backspace
// and "\t" Tab.
void TypeText(Control& control, const QString& text);
// The Windows-1252 character of that byte, typed.
void TypeByte(Control& control, unsigned char byte);
// A left click (press and release) in the middle of the control.
void ClickControl(Control& control);
// Puts a text on the clipboard.
void SetClipboardText(const QString& text);
// Shows the form and waits until the window is exposed and its first frame
// is on the screen (from then on it takes input).
void ShowAndExpose(Form& form);
