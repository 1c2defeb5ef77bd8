// The editor's start, as the program does it, ending at the first frame in
// which both the editor window and the About box over it have been painted.

#include "FirstFrame.h"

#include "about/AboutMON.h"
#include "editor/Monedit.h"
#include "platform/Form.h"
#include "platform/SingleInstance.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv)
{
    Application application(argc, argv);
    SingleInstanceGuard guard(Application::Title());
    if (guard.AnotherCopyRuns())
        return 1;
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/art/icon.png")));

    TMonedit window;
    guard.Serve(window);
    TAboutBox aboutBox;
    AboutBox = &aboutBox;
    FirstFrame firstFrame({window.Widget(), aboutBox.Widget()});
    return application.Run(window);
}
