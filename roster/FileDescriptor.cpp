/*
 * Keeps a POSIX descriptor with exactly one owner, where a negative number means that none is
 * held. Moves hand the number over and leave -1 behind. Opening, reading and writing start again
 * when a signal interrupts them, and transfers loop until the whole size is done.
 */
#include "roster/FileDescriptor.h"

#include "platform/Errors.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Must be called right after the failed call, while errno is still its own.
[[noreturn]] void RaiseErrno()
{
    throw EInOutError(errno);
}

} // namespace

FileDescriptor::FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    // Without this test a self-move would close the descriptor and then keep its dead number.
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

FileDescriptor::~FileDescriptor()
{
    if (fd_ >= 0)
        ::close(fd_);
}

FileDescriptor FileDescriptor::Open(const std::string& path, int flags, mode_t mode)
{
    int fd;
    do
        fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        RaiseErrno();
    return FileDescriptor(fd);
}

std::size_t FileDescriptor::ReadUpTo(void* buffer, std::size_t size)
{
    auto* at = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd_, at + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            RaiseErrno();
        // A read of 0 is the end of the file, so the count returned can be less than size.
        if (n == 0)
            break;
        done += std::size_t(n);
    }
    return done;
}

void FileDescriptor::WriteAll(const void* buffer, std::size_t size)
{
    const auto* at = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd_, at + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            RaiseErrno();
        // Without this, a write that keeps returning 0 would loop forever; errno says nothing in
        // that case, so the code is given here.
        if (n == 0)
            throw EInOutError(ENOSPC);
        done += std::size_t(n);
    }
}

void FileDescriptor::Truncate(off_t size)
{
    if (::ftruncate(fd_, size) != 0)
        RaiseErrno();
}

void FileDescriptor::Sync()
{
    if (::fsync(fd_) != 0)
        RaiseErrno();
}

void FileDescriptor::ChangeMode(mode_t mode)
{
    if (::fchmod(fd_, mode) != 0)
        RaiseErrno();
}

void FileDescriptor::TryChangeOwner(uid_t owner, gid_t group) noexcept
{
    [[maybe_unused]] const int ignored = ::fchown(fd_, owner, group);
}

// The number is replaced by -1 before the result is looked at, so the destructor cannot close it
// again after a throw, when it might already belong to another file. With no file open, close
// fails and this raises.
void FileDescriptor::Close()
{
    // The descriptor is gone after close(2) whatever it reports; an
    // interrupted close has still closed it.
    if (::close(std::exchange(fd_, -1)) != 0 && errno != EINTR)
        RaiseErrno();
}
