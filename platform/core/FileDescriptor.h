#pragma once
// An open POSIX file (or socket) that is closed when it goes out of scope:
// the one descriptor type of the monster file's load and save and of the
// one-copy lock. Every call checks what the system reports and raises
// EInOutError with its errno.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <sys/types.h>

class FileDescriptor {
public:
    FileDescriptor() = default;
    FileDescriptor(FileDescriptor&& other) noexcept;
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    // Closes quietly: a close that matters is done with Close().
    ~FileDescriptor();

    // open(2) with O_CLOEXEC added.
    static FileDescriptor Open(const std::string& path, int flags, mode_t mode = 0);
    // A second descriptor of the same open file.
    FileDescriptor Duplicate() const;

    struct stat Status() const;
    // Clears O_NONBLOCK, with which a file is opened that might be a FIFO.
    void SetBlocking();

    // Reads until size bytes have arrived or the file ends; returns the count.
    std::size_t ReadUpTo(void* buffer, std::size_t size);
    // Writes all size bytes. A short write is carried on from where it
    // stopped; a write that makes no progress is a full disk.
    void WriteAll(const void* buffer, std::size_t size);
    // The same at a given offset, whatever the file position.
    std::size_t ReadUpToAt(void* buffer, std::size_t size, off_t offset);
    void WriteAllAt(const void* buffer, std::size_t size, off_t offset);
    // Allocates the first size bytes' disk space without changing the file's
    // size, so that a full disk shows before any byte is overwritten. A file
    // system that cannot reserve space goes on without.
    void Reserve(off_t size);
    void Truncate(off_t size);
    void Sync();
    void ChangeMode(mode_t mode);
    // Only a privileged user may give a file away: the refusal is EPERM.
    void ChangeOwner(uid_t owner, gid_t group);
    void Close();

    // The file's extended attributes, POSIX ACLs among them: the names that
    // this user may see (none on a file system without them), one value
    // (nothing when it is not there), and setting or removing one.
    std::vector<std::string> AttributeNames() const;
    std::optional<std::string> Attribute(const std::string& name) const;
    void SetAttribute(const std::string& name, const std::string& value);
    void RemoveAttribute(const std::string& name);

    // flock(2) without waiting (LOCK_SH or LOCK_EX): false when another open
    // file holds a lock that conflicts; any other failure raises.
    bool TryLock(int operation);

    bool IsOpen() const noexcept { return fd_ >= 0; }

    // Takes over a descriptor that another call made (a socket); -1 gives
    // one that is not open.
    static FileDescriptor Adopt(int fd) noexcept { return FileDescriptor(fd); }
    // The descriptor itself, for the calls that this class does not wrap.
    int Native() const noexcept { return fd_; }

private:
    explicit FileDescriptor(int fd) noexcept : fd_(fd) {}

    int fd_ = -1;
};
