/*
 * Carries out the descriptor calls on POSIX systems and turns their failures into EInOutError by
 * way of RaiseErrno, which takes errno as the failed call left it. StatusOfPath and CloseQuietly
 * raise nothing, and TryLock reports a lock held elsewhere as false. Reads and writes loop until
 * the whole buffer is done, and both forms of stat go through StatusOf. The attribute calls share
 * Filled, whose errors AttributeNames and Attribute sort into an ordinary absence and a real
 * failure.
 */
#include "platform/core/FileDescriptor.h"

#include "platform/core/Errors.h"
#include "platform/core/posix/PosixFile.h"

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
        // A call with size 0 only reports the length, so each round asks for the size first and
        // then reads into a buffer of that size.
        const ssize_t needed = call(nullptr, 0);
        if (needed < 0)
            RaiseErrno();
        std::string text(std::size_t(needed), '\0');
        // An empty result is not fetched: a second call with size 0 would again report a length
        // and fill nothing.
        const ssize_t n = needed == 0 ? 0 : call(text.data(), text.size());
        if (n >= 0) {
            text.resize(std::size_t(n));
            return text;
        }
        // ERANGE means that the data outgrew the buffer between the two calls, so the next round
        // measures anew.
        if (errno != ERANGE)
            RaiseErrno();
    }
}

} // namespace

// Leaves fd_ as it was, so a caller must overwrite or abandon it at once, as the move assignment
// and the destructor do; otherwise the number would be closed twice.
void FileDescriptor::CloseQuietly() noexcept
{
    if (fd_ >= 0)
        ::close(fd_);
}

FileDescriptor FileDescriptor::Open(const std::string& path, int flags, mode_t mode)
{
    int fd;
    // A signal can interrupt an open that waits, so EINTR means another try. O_CLOEXEC goes in
    // with the open itself, which leaves no moment for a child program to inherit the descriptor.
    do
        fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        RaiseErrno();
    return FileDescriptor(fd);
}

// A relative name is looked up in the folder that dir holds open, even if that folder has been
// renamed since.
FileDescriptor OpenAt(const FileDescriptor& dir, const std::string& name, int flags, mode_t mode)
{
    int fd;
    do
        fd = ::openat(dir.Native(), name.c_str(), flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        RaiseErrno();
    return FileDescriptor::Adopt(fd);
}

FileDescriptor FileDescriptor::Duplicate() const
{
    // Both descriptors share one file position and one set of status flags, so a read or
    // SetBlocking through one shows in the other.
    const int fd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        RaiseErrno();
    return FileDescriptor(fd);
}

const int OpenNonBlocking = O_NONBLOCK;

bool FileStatus::IsSocket() const noexcept
{
    return S_ISSOCK(st_mode);
}

FileStatus StatusOf(const struct stat& status)
{
    FileStatus result;
    result.st_mode = status.st_mode;
    result.st_dev = status.st_dev;
    result.st_ino = status.st_ino;
    result.st_nlink = status.st_nlink;
    result.st_uid = status.st_uid;
    result.st_gid = status.st_gid;
    result.st_size = status.st_size;
    result.st_mtim.tv_sec = status.st_mtim.tv_sec;
    result.st_mtim.tv_nsec = status.st_mtim.tv_nsec;
    return result;
}

bool StatusOfPath(const std::string& path, FileStatus& status, bool followLinks)
{
    struct stat found {};
    if ((followLinks ? ::stat(path.c_str(), &found) : ::lstat(path.c_str(), &found)) != 0)
        return false;
    status = StatusOf(found);
    return true;
}

FileStatus FileDescriptor::Status() const
{
    struct stat status {};
    if (::fstat(fd_, &status) != 0)
        RaiseErrno();
    return StatusOf(status);
}

void FileDescriptor::SetBlocking()
{
    // The flags are read first because F_SETFL replaces the whole set; O_APPEND, for instance,
    // would otherwise be lost.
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
        // With offset 100 and 30 bytes already in, the next pread starts at 130. Without an offset
        // the system has moved the file position itself.
        const ssize_t n = offset < 0 ? ::read(fd_, at + done, size - done)
                                     : ::pread(fd_, at + done, size - done, offset + off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            RaiseErrno();
        // The end of the file is no error; the caller sees it as a count below size.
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
        // Without this the loop would never end, since done would stay where it is.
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
    // fallocate refuses a length of 0, so an empty reservation is skipped.
    if (size > 0 && ::fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, size) != 0 && errno != EOPNOTSUPP && errno != ENOSYS)
        RaiseErrno();
}

void FileDescriptor::Sync()
{
    if (::fsync(fd_) != 0)
        RaiseErrno();
}

void ChangeMode(FileDescriptor& file, mode_t mode)
{
    if (::fchmod(file.Native(), mode) != 0)
        RaiseErrno();
}

void ChangeOwner(FileDescriptor& file, uid_t owner, gid_t group)
{
    if (::fchown(file.Native(), owner, group) != 0)
        RaiseErrno();
}

void FileDescriptor::Close()
{
    // The descriptor is gone after close(2) whatever it reports; an
    // interrupted close has still closed it.
    if (::close(std::exchange(fd_, -1)) != 0 && errno != EINTR)
        RaiseErrno();
}

// LOCK_NB makes flock return at once instead of waiting. The lock belongs to the open file, so a
// duplicate shares it.
bool TryLock(FileDescriptor& file, int operation)
{
    int result;
    do
        result = ::flock(file.Native(), operation | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result == 0)
        return true;
    if (errno != EWOULDBLOCK)
        RaiseErrno();
    return false;
}

std::vector<std::string> AttributeNames(const FileDescriptor& file)
{
    std::string list;
    try {
        list = Filled([&file](char* buffer, std::size_t size) { return ::flistxattr(file.Native(), buffer, size); });
    } catch (const EInOutError& e) {
        // A file system without attributes looks the same as a file that has none.
        if (e.ErrorCode() == ENOTSUP)
            return {};
        throw;
    }
    // Each name ends with a NUL.
    std::vector<std::string> names;
    for (std::size_t at = 0; at < list.size();) {
        // For "user.a\0user.b\0" the first end is 6 and the next name starts at 7; the second end
        // is 13, and 14 is the list's size, which ends the loop.
        const std::size_t end = list.find('\0', at);
        names.push_back(list.substr(at, end - at));
        at = end == std::string::npos ? list.size() : end + 1;
    }
    return names;
}

std::optional<std::string> Attribute(const FileDescriptor& file, const std::string& name)
{
    try {
        return Filled(
            [&](char* buffer, std::size_t size) { return ::fgetxattr(file.Native(), name.c_str(), buffer, size); });
    } catch (const EInOutError& e) {
        // Only a missing attribute gives nullopt; one that is set but empty gives an empty string.
        if (e.ErrorCode() == ENODATA)
            return std::nullopt;
        throw;
    }
}

void SetAttribute(FileDescriptor& file, const std::string& name, const std::string& value)
{
    // Flags of 0 let the call create the attribute or replace its value.
    if (::fsetxattr(file.Native(), name.c_str(), value.data(), value.size(), 0) != 0)
        RaiseErrno();
}

void RemoveAttribute(FileDescriptor& file, const std::string& name)
{
    // Removing an attribute that is not there raises ENODATA.
    if (::fremovexattr(file.Native(), name.c_str()) != 0)
        RaiseErrno();
}
