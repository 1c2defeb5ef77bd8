#pragma once
// An open POSIX file that is closed when it goes out of scope. Every call
// checks what the system reports and raises EInOutError with its errno.

#include <cstddef>
#include <string>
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

    // Reads until size bytes have arrived or the file ends; returns the count.
    std::size_t ReadUpTo(void* buffer, std::size_t size);
    // Writes all size bytes. A short write is carried on from where it
    // stopped; a write that makes no progress is a full disk.
    void WriteAll(const void* buffer, std::size_t size);
    void Truncate(off_t size);
    void Sync();
    void ChangeMode(mode_t mode);
    // Best effort: only the owner or a privileged user may give a file away.
    void TryChangeOwner(uid_t owner, gid_t group) noexcept;
    void Close();

    bool IsOpen() const noexcept { return fd_ >= 0; }

private:
    explicit FileDescriptor(int fd) noexcept : fd_(fd) {}

    int fd_ = -1;
};
