#pragma once
// An open POSIX file (or socket) that is closed when it goes out of scope:
// the one descriptor type of the monster file's load and save and of the
// one-copy lock. Every call checks what the system reports and raises
// EInOutError with its errno. On Windows it is a C run-time descriptor over
// a handle of CreateFileW (FileDescriptor_win32.cpp), with the calls that
// the callers on both systems need; names are UTF-8 there too.

#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include <sys/stat.h>
#include <sys/types.h>

#ifdef _WIN32
// What Windows tells of a file, under the names that stat(2) gives them, so
// that the callers read one kind of status on both systems. st_dev is the
// volume's serial number and st_ino the file's index on it; a file with the
// read-only attribute has no write bits.
struct FileStatus {
    unsigned st_mode = 0;
    std::uint64_t st_dev = 0;
    std::uint64_t st_ino = 0;
    std::int64_t st_size = 0;
    struct {
        std::int64_t tv_sec = 0;
        std::int64_t tv_nsec = 0;
    } st_mtim;
};
// Opening a file never blocks on Windows.
#ifndef O_NONBLOCK
#define O_NONBLOCK 0
#endif
// Windows has no open that refuses a symbolic link; making one takes an
// administrator (or developer mode).
#ifndef O_NOFOLLOW
#define O_NOFOLLOW 0
#endif
#ifndef S_ISSOCK
#define S_ISSOCK(mode) false
#endif
#else
using FileStatus = struct stat;
#endif

// stat(2) of a path (lstat(2) without followLinks): false, with errno set,
// when it fails.
bool StatusOfPath(const std::string& path, FileStatus& status, bool followLinks = true);

class FileDescriptor {
public:
    FileDescriptor() = default;
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        if (this != &other) {
            CloseQuietly();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    // Closes quietly: a close that matters is done with Close().
    ~FileDescriptor() { CloseQuietly(); }

    // open(2) with O_CLOEXEC added.
    static FileDescriptor Open(const std::string& path, int flags, mode_t mode = 0);
#ifndef _WIN32
    // openat(2) relative to directory dir, with O_CLOEXEC added.
    static FileDescriptor OpenAt(const FileDescriptor& dir, const std::string& name, int flags, mode_t mode = 0);
#endif
    // A second descriptor of the same open file.
    FileDescriptor Duplicate() const;

    FileStatus Status() const;
    // Clears O_NONBLOCK, with which a file is opened that might be a FIFO.
    void SetBlocking();

    // Reads until size bytes have arrived or the file ends; returns the count.
    std::size_t ReadUpTo(void* buffer, std::size_t size) { return ReadUpToAt(buffer, size, -1); }
    // Writes all size bytes. A short write is carried on from where it
    // stopped; a write that makes no progress is a full disk.
    void WriteAll(const void* buffer, std::size_t size) { WriteAllAt(buffer, size, -1); }
    // The same at a given offset, whatever the file position.
    std::size_t ReadUpToAt(void* buffer, std::size_t size, off_t offset);
    void WriteAllAt(const void* buffer, std::size_t size, off_t offset);
    // Allocates the first size bytes' disk space without changing the file's
    // size, so that a full disk shows before any byte is overwritten. A file
    // system that cannot reserve space goes on without.
    void Reserve(off_t size);
    void Truncate(off_t size);
    void Sync();
    void Close();
#ifndef _WIN32
    void ChangeMode(mode_t mode);
    // Only a privileged user may give a file away: the refusal is EPERM.
    void ChangeOwner(uid_t owner, gid_t group);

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
#endif

    bool IsOpen() const noexcept { return fd_ >= 0; }

    // Takes over a descriptor that another call made (a socket); -1 gives
    // one that is not open.
    static FileDescriptor Adopt(int fd) noexcept { return FileDescriptor(fd); }
    // The descriptor itself, for the calls that this class does not wrap.
    int Native() const noexcept { return fd_; }

private:
    explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
    // Closes the descriptor, if any, and says nothing of a failure.
    void CloseQuietly() noexcept;

    int fd_ = -1;
};
