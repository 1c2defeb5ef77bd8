#pragma once
// What stood under the monster file's name when it was looked at: nothing, a
// file that could not be read (known by its identity alone), or a file with
// the monster file's worth of its contents. The editor keeps the one of its
// start-up and asks before Quit & Save replaces a file that another program
// has changed since.

#include "platform/core/FileDescriptor.h"

#include <cstdint>
#include <string>
#include <vector>

#include <sys/types.h>

struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;

    bool operator==(const FileIdentity&) const = default;
};

struct FileSnapshot {
    enum class Kind { Missing, Unread, Read };

    Kind state = Kind::Missing;
    FileIdentity identity;                // all zero when the name did not even stat
    std::vector<unsigned char> contents;   // Read: the first MonsterFileSize bytes

    // What stands under fileName now, following symbolic links as a save
    // does. Never raises: a name without a file behind it is Missing, one
    // that is no regular file or does not read is Unread.
    static FileSnapshot Take(const std::string& fileName) noexcept;
    // The identity and the first MonsterFileSize bytes of an open file, read
    // from its start. Raises EInOutError.
    static FileSnapshot OfOpenFile(FileDescriptor& file);

    // True when this, taken now, still shows the file that earlier saw, so
    // that a save over it replaces nobody else's work. Where both read, the
    // contents decide: a file written anew with the same bytes is the same
    // (only the bytes past the monster file's size are told by identity).
    // Where either did not read, the identity decides.
    bool Matches(const FileSnapshot& earlier) const;
};
