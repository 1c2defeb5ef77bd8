// The recovery copy of the roster: edits that were stored into the roster but
// never saved outlive a session that ends without Quit & Save. Where the copy
// lives and how it is written is roster/RecoveryCopy.h; this file decides
// when.

#include "editor/Monedit.h"
#include "platform/Dialogs.h"
#include "platform/core/Errors.h"
#include "roster/RecoveryCopy.h"

namespace {

const char* const RecoveryQuestion = "Monsters changed in an earlier session were never saved. Restore them?";

std::string RecoveryFailedWarning(const std::string& path, const std::string& error)
{
    return "Your changes cannot be kept in a recovery copy (" + path + ": " + error
           + "). Until you choose Quit & Save, they would be lost if the editor ended unexpectedly.";
}

}  // namespace

void TMonedit::OfferRecovery()
{
    recoveryImage_ = RosterImage(Monsters);
    recoveryPath_ = RecoveryCopyPath(CurrentGameDirectory());
    if (recoveryPath_.empty())
        return;
    const auto copy = ReadRecoveryCopy(recoveryPath_);
    if (!copy || *copy == recoveryImage_) {
        RemoveRecoveryCopy(recoveryPath_);
        return;
    }
    MessageBeep();
    switch (AskConfirmation(RecoveryQuestion)) {
    case ModalAnswer::Yes:
        DecodeRoster(Monsters, *copy);
        recoveryImage_ = *copy;
        break;
    case ModalAnswer::No:
        RemoveRecoveryCopy(recoveryPath_);
        break;
    default:
        // Neither answer: the copy stays as it is for the next start, and
        // this session keeps none that would replace it.
        recoveryPath_.clear();
        break;
    }
}

void TMonedit::RosterStored()
{
    // An interval that is running is not started again: a copy waits at
    // most RecoveryDelay after the first of several changes.
    if (!recoveryPath_.empty())
        RecoveryWriter.SetEnabled(true);
}

void TMonedit::RecoveryWriterTimer()
{
    const std::string error = WriteRecoveryCopyNow();
    // Said once: Quit & Save does not depend on the copy, and a box after
    // every field left would stand in the way of the edits it cannot keep.
    if (error.empty() || recoveryFailureShown_)
        return;
    recoveryFailureShown_ = true;
    MessageBeep();
    ShowWarning(RecoveryFailedWarning(recoveryPath_, error));
}

std::string TMonedit::WriteRecoveryCopyNow()
{
    RecoveryWriter.SetEnabled(false);
    if (recoveryPath_.empty())
        return {};
    const TMonsterImage image = RosterImage(Monsters);
    if (image == recoveryImage_)
        return {};
    try {
        WriteRecoveryCopy(recoveryPath_, image);
        recoveryImage_ = image;
        return {};
    } catch (const EInOutError& error) {
        return error.what();
    }
}

void TMonedit::DropRecoveryCopy()
{
    RecoveryWriter.SetEnabled(false);
    RemoveRecoveryCopy(recoveryPath_);
    recoveryPath_.clear();
}
