#pragma once
// The game's monster file: 131 records of 239 bytes in the current directory.
// Its existence test, reader and writer, and the start-up's decision between
// the file and the stock set, which the editor and vmobs both go by.

#include "roster/FileSnapshot.h"
#include "roster/Monster.h"

#include <exception>
#include <string>

inline constexpr const char MonsterFile[] = "vmobs.dat";

// True when fileName names a regular file that opens for reading: it is
// opened and closed again. A FIFO, socket or device is not opened and gives
// false, as a directory does.
bool MonFileExists(const std::string& fileName) noexcept;

// True when something other than a directory takes the name fileName, told
// by its status alone, without opening it: a file of any kind, or a
// symbolic link, dangling or not. Tells a missing monster file from one
// that would be replaced unread.
bool MonFileNameTaken(const std::string& fileName) noexcept;

// Reads the file in one go and fills the roster from it field by field. A
// short file fills the fields it covers, as far as it goes, and leaves the
// rest as the roster held it; bytes past the 131 records are ignored.
// Anything but a regular file (a directory: EISDIR on the read) is refused.
// Returns what it read, to tell later whether the file is still that one.
// Raises EInOutError.
FileSnapshot LoadRoster(TMonsterRoster& monsters, const std::string& fileName = MonsterFile);

// Writes all 131 records, slack bytes included, replacing the file only once
// every byte is on disk (see WriteFileSafely). Raises EInOutError.
void SaveRoster(const TMonsterRoster& monsters, const std::string& fileName = MonsterFile);

// What the start-up load found under the monster file's name.
enum class LoadState {
    Read,        // the file, as far as it goes
    Incomplete,  // reading failed part-way: the roster holds part of the file
    Missing,     // no file: the roster holds the stock set
    Unreadable,  // a file stands there but does not open: the stock set
};

struct RosterLoad {
    LoadState state = LoadState::Missing;
    FileSnapshot seen;            // what stood under the name then
    std::exception_ptr failure;    // Incomplete: why the read stopped
};

// Fills the roster from the file when it opens (see MonFileExists), else from
// the stock set, and tells which. Never raises: a read that fails part-way
// is Incomplete, with its error kept for the caller to show.
RosterLoad LoadRosterOrStock(TMonsterRoster& monsters, const std::string& fileName = MonsterFile);

// Why a save over the file should be confirmed first, the gravest reason
// only: another program changed it since start-up (its work would be lost),
// it was read only in part, or it was there but unread.
enum class SaveRisk { None, ChangedSince, Incomplete, Unread };
SaveRisk RiskOfSaving(const RosterLoad& atStart, const std::string& fileName = MonsterFile);
