#pragma once
// The standard message boxes and the default system beep. The boxes do not
// beep themselves: the caller sounds MessageBeep first, as the handlers say.

#include <functional>
#include <string>

enum class ModalAnswer {
    None,  // closed by the box's own close button, without an answer
    Ok,
    Yes,
    No,
};

// Caption "Warning", one button "OK".
ModalAnswer ShowWarning(const std::string& text);
// Caption "Confirm", buttons "&Yes" (the default) and "&No"; Esc answers No.
ModalAnswer AskConfirmation(const std::string& text);
// The standard error box of the default error handler (caption: the
// application title).
void ShowErrorBox(const std::string& text);

void MessageBeep();
// Tests and benchmarks replace the beep (and can count it).
void SetBeepHandler(std::function<void()> handler);
