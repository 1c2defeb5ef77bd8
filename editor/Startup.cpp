#include "editor/Startup.h"

#include "about/AboutMON.h"
#include "art/ArtData.h"
#include "editor/CommandLine.h"
#include "editor/Monedit.h"
#include "platform/Application.h"
#include "platform/SingleInstance.h"
#include "platform/core/Errors.h"

#include <optional>
#include <string>

int RunMonsterEditor(int argc, char** argv)
{
    // Told before the toolkit starts, which would abort the program.
    if (const std::string problem = Application::PrepareDisplay(argc, argv); !problem.empty()) {
        ReportNoDisplay(problem);
        return 1;
    }
    Application application(argc, argv);
    SingleInstanceGuard guard(Application::Title());
    if (guard.AnotherCopyRuns()) {
        if (guard.Outcome() == SingleInstanceGuard::Forward::NotReached)
            return 1;
        ReportHandedOver(guard.Outcome());
        return 0;
    }
    Application::SetIcon(ArtIcons());
    Application::SetDesktopEntry("net.varnholt.MonsterEditor");

    TMonedit window;
    guard.Serve(window);
    // Ended from outside: the copy gets the last stored change before the
    // program goes.
    std::string copyError;
    application.OnEnding = [&window, &copyError] {
        try {
            window.WriteRecoveryCopyNow();
        } catch (const EInOutError& error) {
            copyError = error.what();
        }
    };
    application.endingNote = [&window, &copyError] { return window.RecoveryNote(copyError); };
    // The About box costs the window's first frame nothing: it is made once
    // that frame is on the screen, just before FormShow opens it over the
    // window (the window takes no input in between).
    std::optional<TAboutBox> aboutBox;
    window.AfterFirstFrame([&aboutBox] {
        aboutBox.emplace();
        AboutBox = &*aboutBox;
    });
    const int result = application.Run(window);
    application.OnEnding = nullptr;
    application.endingNote = nullptr;
    AboutBox = nullptr;
    return result;
}
