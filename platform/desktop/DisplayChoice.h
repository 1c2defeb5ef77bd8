#pragma once
// Which window system the program's windows go to, and what to tell the user
// when there is none. On a Wayland desktop that also offers an X display
// (XWayland), the windows go to X11: there the window keeps its fixed size
// and its place, a second start can raise the first copy's window, and the
// title can change at any time. Native Wayland is used where there is no X
// display, or where the user chose it (QT_QPA_PLATFORM, -platform).

#include <functional>
#include <optional>
#include <string>
#include <vector>

enum class WindowSystem { X11, Wayland };

// What the choice reads of the process's environment.
struct DisplayEnvironment {
    std::optional<std::string> display;         // DISPLAY
    std::optional<std::string> waylandDisplay;  // WAYLAND_DISPLAY
    bool waylandSocket = false;                 // WAYLAND_SOCKET: a connection handed down
    std::optional<std::string> runtimeDir;      // XDG_RUNTIME_DIR
    std::optional<std::string> qpaPlatform;     // QT_QPA_PLATFORM
};

// Whether the program's windows can open on a display, given the window
// system and its address (an X display name; the path of a Wayland socket,
// or empty for a connection handed down in WAYLAND_SOCKET): empty when they
// can, else what stands in the way, after the display's name ("could not be
// opened").
using DisplayProbe = std::function<std::string(WindowSystem, const std::string& address)>;

struct DisplayChoice {
    // The toolkit platform to start (QT_QPA_PLATFORM), or empty when the
    // user's own choice stands as it is.
    std::string platform;
    // When no display can be opened: why, for the user ("DISPLAY=:99 could
    // not be opened"); empty otherwise.
    std::string problem;
};

// The choice for a program started with these arguments (argv[0] first) in
// this environment; probe says which displays open. Where the user chose a
// platform other than X11 or Wayland (offscreen, vnc), nothing is probed.
DisplayChoice ChooseDisplay(const DisplayEnvironment& environment, const std::vector<std::string>& arguments,
                            const DisplayProbe& probe);
