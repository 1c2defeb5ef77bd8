// The picture commands, their focus proxies, the close check and the About
// hot area.
//
// A picture cannot take the focus, so each one has a hidden read-only edit in
// the tab order that stands for it at the keyboard: it shows the picture's
// highlight line while it holds the focus and runs the picture's command on
// Enter.

#include "about/AboutMON.h"
#include "editor/Monedit.h"
#include "platform/Dialogs.h"
#include "platform/core/WriterLock.h"
#include "roster/MonsterFile.h"
#include "roster/StockMonsters.h"

namespace {

const char* const QuitQuestion = "Are you sure you want to quit without saving?";
const char* const RestoreOneQuestion = "Are you sure you want to restore this monster to default?";
const char* const RestoreAllQuestion = "Are you sure you want to restore ALL monsters to thier VARN default settings?";
const char* const IncompleteLoadQuestion =
    "Vmobs.dat could not be read completely. Saving will replace it with the monsters shown here. "
    "Save anyway?";
const char* const UnreadFileQuestion =
    "Vmobs.dat exists but could not be read. Saving will replace it with the monsters shown here. Save anyway?";
const char* const ChangedFileQuestion =
    "Vmobs.dat has been changed by another program since it was read. Saving will replace those changes with the "
    "monsters shown here. Save anyway?";

void ProxyEnter(LineShape& line, Edit& proxy)
{
    line.SetVisible(true);
    proxy.SetSelLength(0);
    proxy.SetSelStart(0);
}

void ProxyExit(LineShape& line)
{
    line.SetVisible(false);
}

// Enter runs the picture's command; every character is discarded.
void ProxyKeyPress(TMonedit& window, void (TMonedit::*command)(), char& key)
{
    if (key == KeyEnter)
        (window.*command)();
    key = 0;
}

bool UserConfirms(const char* question)
{
    MessageBeep();
    return AskConfirmation(question) == ModalAnswer::Yes;
}

}  // namespace

void TMonedit::TabSaveEnter() { ProxyEnter(SaveLine, TabSave); }
void TMonedit::TabSaveExit() { ProxyExit(SaveLine); }
void TMonedit::TabSaveKeyPress(char& Key) { ProxyKeyPress(*this, &TMonedit::QuitandSaveClick, Key); }

void TMonedit::TabnosaveEnter() { ProxyEnter(QuitLine, Tabnosave); }
void TMonedit::TabnosaveExit() { ProxyExit(QuitLine); }
void TMonedit::TabnosaveKeyPress(char& Key) { ProxyKeyPress(*this, &TMonedit::QuitClick, Key); }

void TMonedit::TabPreviousEnter() { ProxyEnter(PreviousLine, TabPrevious); }
void TMonedit::TabPreviousExit() { ProxyExit(PreviousLine); }
void TMonedit::TabPreviousKeyPress(char& Key) { ProxyKeyPress(*this, &TMonedit::PreviousClick, Key); }

void TMonedit::TabNextEnter() { ProxyEnter(NextLine, TabNext); }
void TMonedit::TabNextExit() { ProxyExit(NextLine); }
void TMonedit::NextKeyPress(char& Key) { ProxyKeyPress(*this, &TMonedit::NextClick, Key); }

void TMonedit::TabOnemonEnter() { ProxyEnter(onedef, TabOnemon); }
void TMonedit::TabOnemonExit() { ProxyExit(onedef); }
void TMonedit::TabOnemonKeyPress(char& Key) { ProxyKeyPress(*this, &TMonedit::DefaultMonsterClick, Key); }

void TMonedit::TabAllmonEnter() { ProxyEnter(alldef, TabAllmon); }
void TMonedit::TabAllmonExit() { ProxyExit(alldef); }
void TMonedit::TabAllmonKeyPress(char& Key) { ProxyKeyPress(*this, &TMonedit::AllDefaultClick, Key); }

// One question at most, for the gravest risk (RiskOfSaving): a file changed
// since start-up holds another program's work, which matters more than how
// it was read at start-up.
bool TMonedit::ConfirmSaveOverFile()
{
    switch (RiskOfSaving(atStart)) {
    case SaveRisk::ChangedSince:
        return UserConfirms(ChangedFileQuestion);
    case SaveRisk::Incomplete:
        return UserConfirms(IncompleteLoadQuestion);
    case SaveRisk::Unread:
        return UserConfirms(UnreadFileQuestion);
    case SaveRisk::None:
        break;
    }
    return true;
}

void TMonedit::QuitandSaveClick()
{
    TabSave.SetFocus();
    // The field just left reaches the copy before the wait for the lock,
    // during which no event is handled: a signal then ends the editor with
    // the copy whole.
    WriteRecoveryCopyQuietly();
    {
        // From the look at the file to the end of the write, so that no
        // vmobs import lands in between and is overwritten unasked.
        const WriterLock lock(MonsterFile);
        if (!lock.Unlocked().empty() && !unlockedSaveShown_) {
            // Said once, in the error box's words; the save goes on.
            unlockedSaveShown_ = true;
            MessageBeep();
            ShowErrorBox(lock.Unlocked());
        }
        if (!ConfirmSaveOverFile())
            return;
        QuitSaving = true;
        try {
            SaveRoster(Monsters);
        } catch (...) {
            // The edits are not on disk: a later quit must ask before it drops them.
            QuitSaving = false;
            throw;
        }
    }
    DropRecoveryCopy();
    Close();
}

void TMonedit::QuitClick()
{
    Tabnosave.SetFocus();
    Close();
}

void TMonedit::FormCloseQuery(bool& CanClose)
{
    if (QuitSaving)
        return;
    MessageBeep();
    const ModalAnswer answer = AskConfirmation(QuitQuestion);
    if (answer == ModalAnswer::No)
        CanClose = false;
    else if (answer == ModalAnswer::Yes)
        DropRecoveryCopy();
    else
        WriteRecoveryCopyQuietly();  // closed unanswered: the edits wait for the next start
}

void TMonedit::DefaultMonsterClick()
{
    if (!UserConfirms(RestoreOneQuestion))
        return;
    LoadDefaultMonster(Current, Monsters);
    RosterStored();
    ShowMonster(Current, Monsters);
}

void TMonedit::AllDefaultClick()
{
    if (!UserConfirms(RestoreAllQuestion))
        return;
    LoadAllDefaultMonsters(Monsters);
    RosterStored();
    ShowMonster(Current, Monsters);
}

void TMonedit::AboutClick()
{
    // As on first show: a window built without its About box (a test) has
    // nothing to open.
    if (AboutBox)
        AboutBox->ShowModal();
}
