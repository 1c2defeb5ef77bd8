#pragma once
// The game's monster file: 131 records of 239 bytes in the current directory.

#include "roster/FileSnapshot.h"
#include "roster/Monster.h"

#include <string>

inline constexpr const char MonsterFile[] = "vmobs.dat";

// True when fileName names a regular file that opens for reading. A FIFO,
// socket or device is not opened and gives false, as a directory does.
bool MonFileExists(const std::string& fileName) noexcept;

// True when something other than a directory stands under fileName, whether
// or not it opens: a file of any kind, or a symbolic link, dangling or not.
// Tells a missing monster file from one that would be replaced unread.
bool MonFilePresent(const std::string& fileName) noexcept;

// Reads the file in one go and fills the roster from it field by field. A
// short file fills the fields it covers, as far as it goes, and leaves the
// rest as the roster held it; bytes past the 131 records are ignored.
// Anything but a regular file (a directory: EISDIR on the read) is refused.
// Returns what it read, to tell later whether the file is still that one.
// Raises EInOutError.
TFileSnapshot LoadRoster(TMonsterRoster& monsters, const std::string& fileName = MonsterFile);

// Writes all 131 records, slack bytes included, replacing the file only once
// every byte is on disk (see WriteFileSafely). Raises EInOutError.
void SaveRoster(const TMonsterRoster& monsters, const std::string& fileName = MonsterFile);
