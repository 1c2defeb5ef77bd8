// The recovery copy of the roster: edits that were stored into the roster but
// never saved outlive a session that ends without Quit & Save. Where the copy
// lives and how it is written is roster/RecoveryCopy.h; this file decides
// when.

#include "editor/Monedit.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/core/Errors.h"
#include "roster/RecoveryCopy.h"

#include <cerrno>

namespace {

const char* const RecoveryQuestion = "Monsters changed in an earlier session were never saved. Restore them?";
const char* const UntilSaved = "Until you choose Quit & Save, your changes would be lost if the editor ended unexpectedly.";

std::string RecoveryFailedWarning(const std::string& path, const std::string& error)
{
    return "Your changes cannot be kept in a recovery copy (" + path + ": " + error
           + "). Until you choose Quit & Save, they would be lost if the editor ended unexpectedly.";
}

std::string NoRecoveryWarning(const std::string& why)
{
    return "No recovery copy is kept or read: " + why + ". " + UntilSaved;
}

// Where a copy that did not read is now; one that could not be renamed
// says why it did not read.
std::string SetAsideName(const SetAsideCopy& copy)
{
    if (copy.renamed)
        return copy.path;
    std::string why;
    if (copy.failure) {
        try {
            std::rethrow_exception(copy.failure);
        } catch (const std::exception& error) {
            why = " (" + ErrorText(error) + ")";
        }
    }
    return copy.path + why + ", left where it is";
}

std::string KeptAsideWarning(const std::vector<SetAsideCopy>& names)
{
    std::string list;
    for (const SetAsideCopy& copy : names)
        list += (list.empty() ? "" : ", ") + SetAsideName(copy);
    return names.size() == 1
               ? "A recovery copy of an earlier session could not be read. It was put aside: " + list + "."
               : "Recovery copies of earlier sessions could not be read. They were put aside: " + list + ".";
}

// What a restored session had read, for a copy of an earlier version that
// did not keep it: nothing that any file matches, so that Quit & Save asks.
RosterLoad UnknownRead()
{
    RosterLoad read;
    read.state = LoadState::Read;
    read.seen.state = FileSnapshot::Kind::Unread;
    return read;
}

}  // namespace

void TMonedit::OfferRecovery()
{
    recoveryImage_ = RosterImage(Monsters);
    const std::string gameDirectory = CurrentGameDirectory();
    copies_ = std::make_unique<RecoveryCopies>(gameDirectory);
    if (const std::string refusal = copies_->Refusal(); !refusal.empty()) {
        // Said once, before the window opens; this session keeps no copy.
        copies_.reset();
        MessageBeep();
        ShowWarning(NoRecoveryWarning(refusal));
        return;
    }
    std::vector<SetAsideCopy> keptAside;
    auto copy = copies_->TakeLeftCopy(keptAside);
    if (!keptAside.empty()) {
        MessageBeep();
        ShowWarning(KeptAsideWarning(keptAside));
    }
    if (!copy)
        return;
    if (copy->roster == recoveryImage_) {
        copies_->DropLeftCopy();
        return;
    }
    MessageBeep();
    switch (AskConfirmation(RecoveryQuestion)) {
    case ModalAnswer::Yes: {
        DecodeRoster(Monsters, copy->roster);
        // Judged against the file as that session had read it: Quit & Save
        // asks when the file has changed since.
        const std::exception_ptr failure = atStart.failure;
        atStart = copy->read ? *copy->read : UnknownRead();
        atStart.failure = failure;
        // This editor's own copy takes over from the earlier one, which goes
        // only once the new one is written.
        RecoveryWriterTimer();
        break;
    }
    case ModalAnswer::No:
        copies_->DropLeftCopy();
        break;
    default:
        // Neither answer: the copy stays as it is for the next start; this
        // session keeps one of its own beside it.
        copies_->ReleaseLeftCopy();
        break;
    }
}

void TMonedit::RosterStored()
{
    // An interval that is running is not started again: a copy waits at
    // most RecoveryDelay after the first of several changes.
    if (copies_)
        RecoveryWriter.SetEnabled(true);
}

void TMonedit::RecoveryWriterTimer()
{
    try {
        WriteRecoveryCopyNow();
    } catch (const EInOutError& error) {
        // Said once: Quit & Save does not depend on the copy, and a box after
        // every field left would stand in the way of the edits it cannot keep.
        if (recoveryFailureShown_)
            return;
        recoveryFailureShown_ = true;
        MessageBeep();
        ShowWarning(RecoveryFailedWarning(copies_ ? copies_->Directory() : std::string(), error.what()));
    }
}

void TMonedit::WriteRecoveryCopyNow()
{
    RecoveryWriter.SetEnabled(false);
    if (!copies_)
        return;
    const FileImage image = RosterImage(Monsters);
    if (image == recoveryImage_)
        return;
    // A signal that ends the program waits until the copy is whole.
    const Application::EndingHeld held;
    RecoveryContents contents;
    contents.roster = image;
    contents.read = atStart;
    contents.read->failure = nullptr;
    copies_->Write(contents);
    recoveryImage_ = image;
    copies_->DropLeftCopy();  // a restored copy, held until its edits were in this one
}

void TMonedit::WriteRecoveryCopyQuietly()
{
    try {
        WriteRecoveryCopyNow();
    } catch (const EInOutError&) {
    }
}

std::string TMonedit::RecoveryNote(const std::string& copyError) const
{
    if (!copyError.empty())
        return "the unsaved monsters could not be kept in a recovery copy (" + copyError + ")";
    if (RosterImage(Monsters) != recoveryImage_)
        return "the unsaved monsters are lost: this session keeps no recovery copy";
    const std::string path = copies_ ? copies_->OwnPath() : std::string();
    if (path.empty())
        return "there were no unsaved monsters";
    return "the unsaved monsters are in the recovery copy " + path + ", which the next start offers";
}

void TMonedit::DropRecoveryCopy()
{
    RecoveryWriter.SetEnabled(false);
    if (!copies_)
        return;
    copies_->RemoveOwn();
    copies_->DropLeftCopy();
    copies_.reset();
}
