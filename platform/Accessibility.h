#pragma once
// What screen readers (AT-SPI through Qt's bridge) are told about the forms
// and controls of this layer, where the toolkit's own guess is wrong: a
// picture that runs a command is a push button, not a graphic; a focus proxy
// is its picture's push button at the keyboard, in the picture's place, not a
// read-only edit holding its internal text; lines are decoration and not
// shown at all; the edit fields are single-line texts whose numbers are also
// values; a form is a frame, or a dialog while it is shown modally, and so
// are the message boxes.
//
// A screen reader's requests (a press, a focus, an edit of a field's text)
// are input: each one runs from the event loop after the reader's call has
// been answered, as a key or a click would, so that no call waits on a box
// the request opens; and none reaches a window under an open modal box. An
// edit goes where typing goes: the field takes the focus first (its enter
// step runs), and the text goes in as a paste would, through the field's
// length limit and change notification; leaving the field stores it.

#include <functional>

class Control;
class Edit;

// Installs the layer's accessibility factory (once; the Application does it).
void InstallAccessibility();

// The control is a push button named by its accessible name, with a press
// action that runs press. While it has no name it is a plain graphic without
// actions (decoration).
void ReportAsPushButton(Control& control, std::function<void()> press);
// A focus proxy: its press types Enter into it, which runs its command.
void ReportAsPushButton(Edit& proxy);
// A focus proxy that stands for picture: the one push button of that command,
// at the picture's place; the picture itself leaves the tree. Its press types
// Enter into the proxy, which runs the picture's command.
void ReportAsPushButton(Edit& proxy, const Control& picture);
// The edit holds a whole number: screen readers read it as a value too.
void ReportAsNumber(Edit& edit);
// Decoration that screen readers never see (a highlight line).
void LeaveOutOfTree(Control& control);
