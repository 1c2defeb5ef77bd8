#pragma once
// The steps of the safe save, each system its own way (posix/SafeWrite.cpp,
// win32/SafeWrite.cpp); SafeWrite.cpp puts them in their order. Private to
// platform/core.

#include <memory>
#include <span>
#include <string>

// The file to be saved as the checks found it, the folder it lies in held
// until the save is done.
struct SaveTarget;
struct SaveTargetDeleter {
    void operator()(SaveTarget* target) const noexcept;
};
using CheckedTarget = std::unique_ptr<SaveTarget, SaveTargetDeleter>;

// How the save goes, from what the checks found.
enum class SaveWay {
    Rename,   // a new file beside the old one (or none yet), renamed over it
    InPlace,  // the old file rewritten where it stands
};

// Looks the file up and checks it: raises EInOutError ("File access denied"
// and the like) for a file that is not to be replaced.
CheckedTarget CheckTarget(const std::string& fileName);
// How the checks say the save goes. May raise EInOutError.
SaveWay ChooseWay(const SaveTarget& target);
// Writes a new file beside the old one and renames it over. False when the
// file must be rewritten in place after all, for what the checks could not
// foresee; the new file is gone by then.
bool WriteBesideAndRename(const SaveTarget& target, std::span<const unsigned char> bytes);
// Rewrites the old file where it stands, putting back what it overwrote
// should a step fail.
void WriteInPlace(const SaveTarget& target, std::span<const unsigned char> bytes);
// Removes what killed saves left beside the file (TempFile::RemoveStale).
void RemoveStaleTemporaries(const SaveTarget& target) noexcept;
