#include "editor/Startup.h"

#include "about/AboutMON.h"
#include "editor/CommandLine.h"
#include "editor/Monedit.h"
#include "platform/Application.h"
#include "platform/SingleInstance.h"
#include "roster/FileLayout.h"
#include "roster/RecoveryCopy.h"

#include <optional>
#include <string>

namespace {

// What became of the unsaved monsters when the program ends by a lost
// connection (the copy was just written, or failed with copyError).
std::string RecoveryNote(const TMonedit& window, const std::string& copyError)
{
    if (!copyError.empty())
        return "the unsaved monsters could not be kept in a recovery copy (" + copyError + ")";
    const std::string path = RecoveryCopyPath(CurrentGameDirectory());
    const auto copy = path.empty() ? std::nullopt : ReadRecoveryCopy(path);
    if (!copy)
        return "there were no unsaved monsters";
    if (*copy == RosterImage(window.Monsters))
        return "the unsaved monsters are in the recovery copy " + path + ", which the next start offers";
    return "the recovery copy " + path + " holds an earlier session's monsters; this session's changes were not kept";
}

}  // namespace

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
    Application::SetIcon();
    Application::SetDesktopEntry("net.varnholt.MonsterEditor");

    TMonedit window;
    guard.Serve(window);
    // Ended from outside: the copy gets the last stored change before the
    // program goes.
    std::string copyError;
    application.OnEnding = [&window, &copyError] { copyError = window.WriteRecoveryCopyNow(); };
    application.EndingNote = [&window, &copyError] { return RecoveryNote(window, copyError); };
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
    application.EndingNote = nullptr;
    AboutBox = nullptr;
    return result;
}
