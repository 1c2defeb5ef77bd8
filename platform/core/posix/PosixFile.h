#pragma once
// What only the POSIX code does with a FileDescriptor (the safe save, the
// temporary file, the locks): calls that Windows has no counterpart of.
// Each raises EInOutError with its errno.

#include "platform/core/FileDescriptor.h"
#include "platform/core/TempFile.h"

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

// A descriptor (O_PATH) of the directory that path lies in.
FileDescriptor OpenDirectoryOf(const std::string& path);

// A temporary file made in directory dir (a descriptor of it, which the file
// keeps a copy of: every later step works on that directory, whatever its
// name stands for by then) beside the file named targetName there, with
// mode less the umask. Raises EInOutError when the directory refuses it.
class TempFileAt : public TempFile {
public:
    TempFileAt(const FileDescriptor& dir, const std::string& targetName, mode_t mode);
};

// TempFile::RemoveStale in directory dir, beside the file named targetName
// there.
void RemoveStaleTempFiles(const FileDescriptor& dir, const std::string& targetName) noexcept;
