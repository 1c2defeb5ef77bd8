#pragma once
// A monster file as vmobs reads it: through the editor's own reader, with the
// size the file has on disk. A file that does not exist at all can stand for
// the game's stock monster set, as it does in the editor.

#include "roster/Monster.h"

#include <cstdint>
#include <string>

struct TMonsterSource {
    TMonsterRoster Monsters;
    bool Stock = false;          // there was no file: Monsters is the stock set
    std::uint64_t FileSize = 0;  // the file's size in bytes as it was read
};

enum class Missing { IsError, MeansStock };

// Reads fileName. Raises EInOutError when the file cannot be read, and also
// when it does not exist unless missing says MeansStock. Any other failure to
// open it (no access, a directory) stays an error: only an absent file is
// taken for the stock set.
TMonsterSource ReadMonsterSource(const std::string& fileName, Missing missing);

// The stock monster set, as the editor starts from it without a file: every
// slack byte zero.
TMonsterRoster StockRoster();
