#pragma once
// A monster file as vmobs reads it, with the size it has. Where a file is
// only read, it may come as the shell gives it: a pipe or FIFO (a process
// substitution's /dev/fd/N), or standard input for "-". A file that does not
// exist at all can stand for the game's stock monster set, as it does in the
// editor.

#include "platform/core/FileDescriptor.h"
#include "roster/Monster.h"
#include "roster/MonsterFile.h"

#include <cstdint>
#include <string>

struct MonsterSource {
    TMonsterRoster monsters;
    LoadState state = LoadState::Read;  // Missing: there was no file, monsters is the stock set
    std::uint64_t fileSize = 0;  // the file's size in bytes as it was read
};

enum class Missing { IsError, MeansStock };

// Reads fileName ("-": standard input). Raises EInOutError when the file
// cannot be read, and also when it does not exist unless missing says
// MeansStock. Any other failure to open it (no access, a directory) stays an
// error: only an absent file is taken for the stock set. A socket or device
// is refused as "File access denied".
MonsterSource ReadMonsterSource(const std::string& fileName, Missing missing);

// What a regular file, pipe or FIFO holds from start to end ("-": standard
// input); anything else raises "File access denied". limit: more bytes than
// this raise "I/O error 27" (EFBIG). identity gets the file's status.
std::string ReadWholeFile(const std::string& fileName, std::size_t limit, FileStatus* identity = nullptr);
