#pragma once
// What screen readers (AT-SPI through Qt's bridge) are told about the forms
// and controls of this layer, where the toolkit's own guess is wrong: a
// picture that runs a command is a push button, not a graphic; a focus proxy
// is that push button at the keyboard, not a read-only edit holding its
// internal text; a form is a frame, or a dialog while it is shown modally.

#include <functional>

class Control;
class Edit;

// Installs the layer's accessibility factory (once; the Application does it).
void InstallAccessibility();

// The control is a push button named by its accessible name, with a press
// action that runs press. While it has no name it is a plain graphic without
// actions (decoration). The press runs from the event loop, after the screen
// reader's request has been answered, as a click would: a command that opens
// a modal box must not hold the reader's call until the box is answered.
void ReportAsPushButton(Control& control, std::function<void()> press);
// A focus proxy: its press types Enter into it, which runs its picture's
// command.
void ReportAsPushButton(Edit& proxy);
