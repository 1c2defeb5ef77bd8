#pragma once
// The program as a whole: the toolkit's start, the things every window
// shares (title, icon, desktop entry) and the event loop.

#include "platform/ProgramTitle.h"
#include "platform/core/Types.h"

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

class Form;

// One of the toolkit's own command-line options, which the toolkit takes out
// of the arguments itself when it starts.
struct ToolkitOption {
    std::string_view name;  // without its leading dash
    bool takesValue;        // the next argument is its value
};

// Runs the program's event loop until the main form has closed.
//
// Ended from outside, by SIGTERM, SIGHUP, SIGINT or SIGQUIT, the program runs
// OnEnding on the event loop (the signal itself only wakes the loop) and then
// ends by that same signal, asking nothing. A second such signal, when the
// event loop does not get to the first, ends it at once, except while
// OnEnding runs or an EndingHeld lives: then the program ends as soon as
// that is done. When the display, the Wayland compositor or the desktop
// session manager goes away, OnEnding runs, the program says in one line of
// standard error what was lost and what endingNote tells (what became of the
// unsaved work), and ends with status 1.
//
// A session manager's request to save the session (before it logs out)
// closes the main form as its close button does when the manager lets the
// program ask: its close query may ask, and a form that stays open cancels
// the logout. When it does not (no interaction, errors only, a fast
// shutdown, a save of the local state alone), only OnEnding runs and the
// save is reported done at once; the manager's end of the session then ends
// the event loop without a question, after OnEnding. On Windows a logout
// neither asks nor waits: OnEnding runs when the system asks whether the
// session may end (the answer is always yes), and again as it ends, and then
// the program ends, asking nothing.
class Application {
public:
    Application(int& argc, char** argv);
    ~Application();
    // Before the application starts: chooses the window system for a program
    // started with these arguments (X11 where an X display is offered, see
    // platform/desktop/DisplayChoice.h) and makes sure that its display opens.
    // Returns why there is no display to open the windows on, or empty.
    static std::string PrepareDisplay(int argc, const char* const* argv);
    // The toolkit's own command-line options, which pass on to it (Qt's:
    // -platform, -display, -style and the like; Windows has none), and the
    // starts of those it takes with their value after "=" ("style=").
    static std::span<const ToolkitOption> ToolkitOptions();
    static std::span<const std::string_view> ToolkitValueOptions();
    // The application title: the executable's base name.
    static std::string Title() { return ProgramTitle(); }
    // The window icon of every form, at each of its sizes: the bytes of a
    // ".pixels" file each (platform/core/RawPixels.h), which stay where they
    // lie for as long as the program runs.
    static void SetIcon(std::span<const std::string_view> sizes);
    // Ties every window to the desktop entry id.desktop (the launcher and
    // the dock find the program's entry through it).
    static void SetDesktopEntry(const std::string& id);
    int Run(Form& mainForm);
    // Ends the event loop at the first chance (a second copy does this).
    void Terminate();
    NotifyEvent OnEnding;
    // While one lives (a recovery copy is being written), a signal that
    // ends the program waits for it to finish.
    class EndingHeld {
    public:
        EndingHeld();
        ~EndingHeld();
        EndingHeld(const EndingHeld&) = delete;
        EndingHeld& operator=(const EndingHeld&) = delete;
    };
    std::function<std::string()> endingNote;
private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    static bool terminated_;
};
