// The program's start: one copy per user, the editor window loading the
// monsters, the About box, then the event loop.

#include "about/AboutMON.h"
#include "editor/CommandLine.h"
#include "editor/Monedit.h"
#include "platform/Form.h"
#include "platform/SingleInstance.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv)
{
    if (auto code = HandleCommandLine(argc, argv))
        return *code;
    Application application(argc, argv);
    SingleInstanceGuard guard(Application::Title());
    if (guard.AnotherCopyRuns()) {
        ReportHandedOver();
        return 0;
    }
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/art/icon.png")));
    // Ties the windows to the desktop entry of the same name.
    QGuiApplication::setDesktopFileName(QStringLiteral("net.varnholt.MonsterEditor"));

    TMonedit window;
    guard.Serve(window);
    TAboutBox aboutBox;
    AboutBox = &aboutBox;
    const int result = application.Run(window);
    AboutBox = nullptr;
    return result;
}
