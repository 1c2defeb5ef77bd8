#include "platform/ErrorHandler.h"

#include "platform/Dialogs.h"
#include "platform/core/Errors.h"

#include <exception>

void Guarded(const std::function<void()>& handler)
{
    if (!handler)
        return;
    // A copy, so that a handler may replace itself while it runs.
    const std::function<void()> run = handler;
    try {
        run();
    } catch (...) {
        ShowCurrentException();
    }
}

void ShowCurrentException()
{
    try {
        throw;
    } catch (const std::exception& error) {
        ShowErrorBox(ErrorText(error));
    } catch (...) {
        ShowErrorBox("Unknown error");
    }
}
