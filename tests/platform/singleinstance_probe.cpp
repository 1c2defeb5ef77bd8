// A small program that starts the way the editor does: one copy per user.
// The first copy shows a minimised window and prints "ready"; whenever the
// window comes out of the minimised state as the active window it prints
// "forward", followed by the activation token that the window layer handed
// on to the display server (it leaves it in XDG_ACTIVATION_TOKEN, where Qt's
// Wayland plugin takes it from), and minimises itself again. A later copy prints "another copy"
// (then "brought forward" when the running copy answered that it came) and
// ends without a window, or, when its request reached no running copy,
// "another copy, not reached" and ends with status 1.

#include "platform/Application.h"
#include "platform/Form.h"
#include "platform/SingleInstance.h"
#include "platform/qt/TestAccess.h"

#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Say(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    Application application(argc, argv);
    SingleInstanceGuard guard(Application::Title());
    if (guard.AnotherCopyRuns()) {
        const bool reached = guard.Outcome() != SingleInstanceGuard::Forward::NotReached;
        Say(reached ? "another copy" : "another copy, not reached");
        if (guard.Outcome() == SingleInstanceGuard::Forward::Brought)
            Say("brought forward");
        return reached ? 0 : 1;
    }

    Form form("Probe");
    form.SetCaption("Probe");
    form.SetClientSize(200, 100);
    guard.Serve(form);

    bool minimised = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* window = WidgetOf(form);
        if (!window->isVisible())
            return;
        if (!minimised) {
            window->showMinimized();
            minimised = true;
            Say("ready");
        } else if (!window->isMinimized() && window->isActiveWindow()) {
            const char* token = std::getenv("XDG_ACTIVATION_TOKEN");
            Say(token ? ("forward " + std::string(token)).c_str() : "forward");
            minimised = false;
        }
    });
    watch.start(20);
    return application.Run(form);
}
