#pragma once
// Replacing the contents of a file so that a failure part-way leaves the old
// contents as they were.

#include <span>
#include <string>

// Writes bytes as the new contents of fileName. Its directory is looked up
// once, and every later step works in that directory, whatever its name
// stands for by then. The bytes go to a new file in the same directory
// (under a name with random bits), which is flushed to disk and renamed over
// the old one only when every byte has been written, and only while the
// name still stands for the file that was checked; the old file's mode, owner, group
// and extended attributes (POSIX ACLs included) carry over. A symbolic link
// is followed: its target is replaced and the link stays; in a sticky
// directory that anyone may write, only a link of this user or of the
// directory's owner is followed. Refused with "File access denied": a link
// that leads to no file, an existing file that may not be written or has no
// write permission bit at all (for root too), and anything but a regular
// file. When the file has more than one hard link, the directory takes no
// new file, a new file could not keep the old one's owner or attributes, or
// the file is a mount point, the file is rewritten in place (decided from
// the checks first, where they can tell): its space is reserved first, only what the new
// contents overwrite is kept aside (not the whole of a long file) and put
// back on failure, and a longer file is cut to size last. A successful save
// removes the temporary files that killed saves of this user left behind
// (TempFile::RemoveStale). Raises EInOutError; a failure leaves the old
// contents and no new file. In the one case where even the old contents
// could not be written back in place, the error's text says that the file
// may be damaged.
void WriteFileSafely(const std::string& fileName, std::span<const unsigned char> bytes);

// A file-size limit then fails a write with its error (EFBIG) instead of
// killing the program, which in the middle of a save in place would leave
// the file half new. Every program that saves calls it before it starts.
void IgnoreFileSizeSignal();
