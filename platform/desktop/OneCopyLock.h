#pragma once
// Where the one-copy lock of a program lives. The lock is the file
// "<name>.lock" in a directory that only this user may enter:
// $XDG_RUNTIME_DIR when it is such a directory, otherwise /tmp/monedit-<uid>.
// No widgets and no toolkit.

#include <optional>
#include <string>

// The directory of the locks. The fallback directory is made when it is
// missing, and standard error says why there is none when there is none.
std::optional<std::string> OneCopyDirectory(const std::string& name);
