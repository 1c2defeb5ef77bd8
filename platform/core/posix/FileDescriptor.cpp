#include "platform/core/FileDescriptor.h"

#include "platform/core/Errors.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>

namespace {

[[noreturn]] void RaiseErrno()
{
    throw EInOutError(errno);
}

// Fills a buffer by a call that reports how much it needs (an attribute's
// list or value), asking again when it grew in the meantime.
template <class Call>
std::string Filled(Call call)
{
    for (;;) {
        const ssize_t needed = call(nullptr, 0);
        if (needed < 0)
            RaiseErrno();
        std::string text(std::size_t(needed), '\0');
        const ssize_t n = needed == 0 ? 0 : call(text.data(), text.size());
        if (n >= 0) {
            text.resize(std::size_t(n));
            return text;
        }
        if (errno != ERANGE)
            RaiseErrno();
    }
}

} // namespace

void FileDescriptor::CloseQuietly() noexcept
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

FileDescriptor FileDescriptor::OpenAt(const FileDescriptor& dir, const std::string& name, int flags, mode_t mode)
{
    int fd;
    do
        fd = ::openat(dir.fd_, name.c_str(), flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        RaiseErrno();
    return FileDescriptor(fd);
}

FileDescriptor FileDescriptor::Duplicate() const
{
    const int fd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        RaiseErrno();
    return FileDescriptor(fd);
}

bool StatusOfPath(const std::string& path, FileStatus& status, bool followLinks)
{
    return (followLinks ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status)) == 0;
}

FileStatus FileDescriptor::Status() const
{
    struct stat status {};
    if (::fstat(fd_, &status) != 0)
        RaiseErrno();
    return status;
}

void FileDescriptor::SetBlocking()
{
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0)
        RaiseErrno();
}

// An offset of -1 stands for the file position.
std::size_t FileDescriptor::ReadUpToAt(void* buffer, std::size_t size, off_t offset)
{
    auto* at = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = offset < 0 ? ::read(fd_, at + done, size - done)
                                     : ::pread(fd_, at + done, size - done, offset + off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            RaiseErrno();
        if (n == 0)
            break;
        done += std::size_t(n);
    }
    return done;
}

void FileDescriptor::WriteAllAt(const void* buffer, std::size_t size, off_t offset)
{
    const auto* at = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = offset < 0 ? ::write(fd_, at + done, size - done)
                                     : ::pwrite(fd_, at + done, size - done, offset + off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            RaiseErrno();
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

void FileDescriptor::Reserve(off_t size)
{
    if (size > 0 && ::fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, size) != 0 && errno != EOPNOTSUPP && errno != ENOSYS)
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

void FileDescriptor::ChangeOwner(uid_t owner, gid_t group)
{
    if (::fchown(fd_, owner, group) != 0)
        RaiseErrno();
}

void FileDescriptor::Close()
{
    // The descriptor is gone after close(2) whatever it reports; an
    // interrupted close has still closed it.
    if (::close(std::exchange(fd_, -1)) != 0 && errno != EINTR)
        RaiseErrno();
}

bool FileDescriptor::TryLock(int operation)
{
    int result;
    do
        result = ::flock(fd_, operation | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result == 0)
        return true;
    if (errno != EWOULDBLOCK)
        RaiseErrno();
    return false;
}

std::vector<std::string> FileDescriptor::AttributeNames() const
{
    std::string list;
    try {
        list = Filled([this](char* buffer, std::size_t size) { return ::flistxattr(fd_, buffer, size); });
    } catch (const EInOutError& e) {
        if (e.ErrorCode() == ENOTSUP)
            return {};
        throw;
    }
    // Each name ends with a NUL.
    std::vector<std::string> names;
    for (std::size_t at = 0; at < list.size();) {
        const std::size_t end = list.find('\0', at);
        names.push_back(list.substr(at, end - at));
        at = end == std::string::npos ? list.size() : end + 1;
    }
    return names;
}

std::optional<std::string> FileDescriptor::Attribute(const std::string& name) const
{
    try {
        return Filled(
            [&](char* buffer, std::size_t size) { return ::fgetxattr(fd_, name.c_str(), buffer, size); });
    } catch (const EInOutError& e) {
        if (e.ErrorCode() == ENODATA)
            return std::nullopt;
        throw;
    }
}

void FileDescriptor::SetAttribute(const std::string& name, const std::string& value)
{
    if (::fsetxattr(fd_, name.c_str(), value.data(), value.size(), 0) != 0)
        RaiseErrno();
}

void FileDescriptor::RemoveAttribute(const std::string& name)
{
    if (::fremovexattr(fd_, name.c_str()) != 0)
        RaiseErrno();
}
