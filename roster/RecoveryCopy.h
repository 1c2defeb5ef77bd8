#pragma once
// The recovery copy: the editor's roster as it stands, kept outside the game
// directory so that edits that were never saved outlive a session that ends
// without Quit & Save (a signal, a lost display, a crash, a power cut). One
// copy per game directory, a whole monster file of 31,309 bytes, in
// $XDG_STATE_HOME/monedit (by default ~/.local/state/monedit), which only
// this user may enter; the copy itself is mode 0600.

#include "roster/FileLayout.h"

#include <optional>
#include <string>

// The directory the editor works in: the current directory, absolute, with
// no symbolic link in it. Empty when the system cannot tell (the directory
// was removed).
std::string CurrentGameDirectory();

// The directory of the copies, from the environment: $XDG_STATE_HOME/monedit
// when XDG_STATE_HOME is an absolute path, else $HOME/.local/state/monedit
// (the home of the password database when HOME is no absolute path). Empty
// when there is no home at all.
std::string RecoveryDirectory();

// Where the copy of gameDirectory (absolute) lies: in RecoveryDirectory(),
// named after the directory's last part, in letters, digits, "-", "_" and
// "." only, and a hash of its whole path, e.g. "varnholt-3a9f0c1e5d7b2468.dat".
// Empty when RecoveryDirectory() or gameDirectory is.
std::string RecoveryCopyPath(const std::string& gameDirectory);

// The copy at path, or nothing when there is none or it is no regular file
// of exactly one monster file's size (a copy whose first write was cut short).
std::optional<FileImage> ReadRecoveryCopy(const std::string& path);

// Replaces the copy at path with image by the safe save (WriteFileSafely),
// making its directory (and missing parents) with mode 0700 first; the copy
// gets mode 0600, and a directory of the copies that others could enter is
// made private again. Raises EInOutError.
void WriteRecoveryCopy(const std::string& path, const FileImage& image);

// Removes the copy at path; nothing is said when there is none or it cannot
// be removed.
void RemoveRecoveryCopy(const std::string& path) noexcept;
