#pragma once
// The X11 start-up notification of freedesktop.org: a launcher that starts a
// program with DESKTOP_STARTUP_ID shows a busy cursor (or a busy launcher
// entry) until that start-up sequence is completed by a "remove" message, and
// a window manager uses the id's time stamp to let the started window come to
// the front. The toolkit completes the sequence itself when a copy shows its
// first window; these cover the copy that never shows one and the copy that
// comes forward for it. Elsewhere than on X11 both do nothing.

#include <string>

class QWidget;

// In a copy that ends without a window: tells the launcher that the start
// with this id is over.
void CompleteStartup(const std::string& startupId);

// In the running copy, as the window comes forward for a later start (after
// the toolkit was asked to activate it): gives the window that start's id,
// if any, which the window manager takes as that start's request to activate
// it; without a window manager, gives the window the focus.
void ActivateForStartup(QWidget& window, const std::string& startupId);
