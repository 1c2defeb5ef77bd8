#pragma once
// The default error handler. Every notification of the layer runs inside
// Guarded: an error raised there is caught at the handler's boundary and shown
// in the standard error box with its text; it never travels through the
// toolkit's event loop.

#include <functional>

void Guarded(const std::function<void()>& handler);
// Shows the error that is being handled (call inside a catch block).
void ShowCurrentException();
