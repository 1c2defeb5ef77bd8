#include "platform/ErrorHandler.h"

#include "platform/Dialogs.h"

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
        ShowErrorBox(error.what());
    } catch (...) {
        ShowErrorBox("Unknown error");
    }
}
