#pragma once
// Replacing the contents of a file so that a failure part-way leaves the old
// contents as they were.

#include <span>
#include <string>

// Writes bytes as the new contents of fileName. The bytes go to a new file in
// the same directory, which is flushed to disk and renamed over the old one
// only when every byte has been written; the old file's mode and owner carry
// over. A symbolic link is followed: its target is replaced and the link
// stays. An existing file that may not be written is refused ("File access
// denied"). When the directory takes no new file but the file itself may be
// written, the file is rewritten in place. Raises EInOutError; no new file is
// left behind on failure.
void WriteFileSafely(const std::string& fileName, std::span<const unsigned char> bytes);
