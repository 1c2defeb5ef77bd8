#pragma once
// The game's monster file: 131 records of 239 bytes in the current directory.

#include "roster/Monster.h"

#include <string>

inline constexpr const char MonsterFile[] = "vmobs.dat";

// True when fileName names a file (not a directory) that opens for reading.
bool MonFileExists(const std::string& fileName) noexcept;

// Reads the file in one go and fills the roster from it field by field. A
// short file fills the fields it covers, as far as it goes, and leaves the
// rest as the roster held it; bytes past the 131 records are ignored.
// Raises EInOutError.
void LoadRoster(TMonsterRoster& monsters, const std::string& fileName = MonsterFile);

// Writes all 131 records, slack bytes included, replacing the file only once
// every byte is on disk (see WriteFileSafely). Raises EInOutError.
void SaveRoster(const TMonsterRoster& monsters, const std::string& fileName = MonsterFile);
