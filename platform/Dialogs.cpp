// The message boxes' rules, written once: their captions, buttons, default
// and Esc answers, and the beep with its test hook. Each toolkit draws and
// runs the box (RunMessageBox) and sounds the system's beep (SystemBeep).
#include "platform/Dialogs.h"

#include "platform/ProgramTitle.h"
#include "platform/Toolkit.h"

namespace {

std::function<void()>& BeepHandler()
{
    static std::function<void()> handler;
    return handler;
}

} // namespace

ModalAnswer ShowWarning(const std::string& text)
{
    return RunMessageBox(BoxIcon::Warning, "Warning", text, {{"OK", ModalAnswer::Ok}}, ModalAnswer::Ok);
}

ModalAnswer AskConfirmation(const std::string& text)
{
    return RunMessageBox(BoxIcon::Question, "Confirm", text,
                         {{"&Yes", ModalAnswer::Yes}, {"&No", ModalAnswer::No}}, ModalAnswer::No);
}

void ShowErrorBox(const std::string& text)
{
    RunMessageBox(BoxIcon::Error, ProgramTitle(), text, {{"OK", ModalAnswer::Ok}}, ModalAnswer::Ok);
}

void MessageBeep()
{
    if (BeepHandler())
        BeepHandler()();
    else
        SystemBeep();
}

void SetBeepHandler(std::function<void()> handler)
{
    BeepHandler() = std::move(handler);
}
