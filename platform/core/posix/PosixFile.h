#pragma once
// What only the POSIX code does with a FileDescriptor (the safe save, the
// temporary file, the locks): calls that Windows has no counterpart of.
// Each raises EInOutError with its errno.

#include "platform/core/FileDescriptor.h"

#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

// openat(2) relative to directory dir, with O_CLOEXEC added.
FileDescriptor OpenAt(const FileDescriptor& dir, const std::string& name, int flags, mode_t mode = 0);

// The status of stat(2) as FileStatus.
FileStatus StatusOf(const struct stat& status);

void ChangeMode(FileDescriptor& file, mode_t mode);
// Only a privileged user may give a file away: the refusal is EPERM.
void ChangeOwner(FileDescriptor& file, uid_t owner, gid_t group);

// The file's extended attributes, POSIX ACLs among them: the names that this
// user may see (none on a file system without them), one value (nothing
// when it is not there), and setting or removing one.
std::vector<std::string> AttributeNames(const FileDescriptor& file);
std::optional<std::string> Attribute(const FileDescriptor& file, const std::string& name);
void SetAttribute(FileDescriptor& file, const std::string& name, const std::string& value);
void RemoveAttribute(FileDescriptor& file, const std::string& name);

// flock(2) without waiting (LOCK_SH or LOCK_EX): false when another open file
// holds a lock that conflicts; any other failure raises.
bool TryLock(FileDescriptor& file, int operation);
