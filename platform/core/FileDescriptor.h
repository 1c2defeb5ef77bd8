#pragma once
// An open file (or socket) that is closed when it goes out of scope: the one
// descriptor type of the monster file's load and save and of the locks. Every
// call checks what the system reports and raises EInOutError with its errno.
// The same calls on both systems: on POSIX systems a descriptor of open(2)
// (posix/FileDescriptor.cpp, and for what only the POSIX code needs, the
// calls of posix/PosixFile.h); on Windows a C run-time descriptor over a
// handle of CreateFileW (win32/FileDescriptor.cpp), names UTF-8 there too.

#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include <sys/stat.h>
#include <sys/types.h>

// What the system tells of a file, the same on both systems, under the
// names that stat(2) gives them: st_mode's kind and permission bits read
// with S_ISREG and the like. On Windows st_dev is the volume's serial number
// and st_ino the file's index on it, a file with the read-only attribute
// has no write bits, and owner and group are 0.
struct FileStatus {
    unsigned st_mode = 0;
    std::uint64_t st_dev = 0;
    std::uint64_t st_ino = 0;
    std::uint64_t st_nlink = 1;
    std::uint32_t st_uid = 0;
    std::uint32_t st_gid = 0;
    std::int64_t st_size = 0;
    struct {
        std::int64_t tv_sec = 0;
        std::int64_t tv_nsec = 0;
    } st_mtim;

    // A socket (never on Windows), which opening would not read.
    bool IsSocket() const noexcept;
};

// The flag of Open that keeps it from waiting for a FIFO's writer:
// O_NONBLOCK on POSIX systems; 0 on Windows, where an open never waits.
extern const int OpenNonBlocking;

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
