// The editor's start as the program runs it (RunMonsterEditor), watched from
// the moment the toolkit starts: it reports the first frame of the editor
// window and then of the About box over it, and ends.
//
//   startup_editor          ends at the About box's first frame
//   startup_editor idle     then closes the About box as Enter would, writes
//                           "idle", and runs on until it is killed, so that
//                           the driver can count its wake-ups

#include "bench/FirstFrame.h"

#include "about/AboutMON.h"
#include "editor/Startup.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

void WatchFrames()
{
    auto* frames = new FirstFrame({"Monedit", "AboutBox"});
    frames->setParent(QCoreApplication::instance());
    if (QCoreApplication::arguments().contains(QStringLiteral("idle"))) {
        frames->afterLastFrame = [] {
            char enter = KeyEnter;
            AboutBox->OKtabKeyPress(enter);
            std::printf("idle\n");
            std::fflush(stdout);
        };
    }
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(WatchFrames)

int main(int argc, char** argv)
{
    return RunMonsterEditor(argc, argv);
}
