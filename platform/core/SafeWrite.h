#pragma once
// Replacing the contents of a file so that a failure part-way leaves the old
// contents as they were.

#include <span>
#include <string>

// Writes bytes as the new contents of fileName. The bytes go to a new file in
// the same directory, which is flushed to disk and renamed over the old one
// only when every byte has been written; the old file's mode, owner and group
// carry over. A symbolic link is followed: its target is replaced and the
// link stays; in a sticky directory that anyone may write, only a link of
// this user or of the directory's owner is followed. Refused with "File
// access denied": an existing file that may not be written or has no write
// permission bit at all (for root too), and anything but a regular file.
// When the directory takes no new file, a new file could not keep the old
// one's owner, or the file is a mount point, the file is rewritten in place, with its space reserved
// first and its old contents put back on failure. A successful save removes
// the temporary files that killed saves left behind (TempFile::RemoveStale).
// Raises EInOutError; a failure leaves the old contents and no new file. In
// the one case where even the old contents could not be written back in
// place, the error's text says that the file may be damaged.
void WriteFileSafely(const std::string& fileName, std::span<const unsigned char> bytes);

// A file-size limit then fails a write with its error (EFBIG) instead of
// killing the program, which in the middle of a save in place would leave
// the file half new. Every program that saves calls it before it starts.
void IgnoreFileSizeSignal();
