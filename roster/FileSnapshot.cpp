#include "roster/FileSnapshot.h"

#include "roster/FileLayout.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

FileIdentity IdentityOf(const FileStatus& status)
{
    return {status.st_dev, status.st_ino, status.st_size, std::int64_t(status.st_mtim.tv_sec),
            std::int64_t(status.st_mtim.tv_nsec)};
}

} // namespace

FileSnapshot FileSnapshot::OfOpenFile(FileDescriptor& file)
{
    FileSnapshot read;
    read.State = Kind::Read;
    read.Identity = IdentityOf(file.Status());
    read.Contents.resize(MonsterFileSize);
    read.Contents.resize(file.ReadUpToAt(read.Contents.data(), read.Contents.size(), 0));
    return read;
}

FileSnapshot FileSnapshot::Take(const std::string& fileName) noexcept
{
    FileSnapshot seen;
    FileStatus status;
    if (!StatusOfPath(fileName, status)) {
        if (errno != ENOENT && errno != ENOTDIR)
            seen.State = Kind::Unread;
        return seen;
    }
    seen.State = Kind::Unread;
    seen.Identity = IdentityOf(status);
    if (!S_ISREG(status.st_mode))
        return seen;
    try {
        // Without blocking, should a FIFO have taken the file's place.
        auto file = FileDescriptor::Open(fileName, O_RDONLY | OpenNonBlocking);
        if (!S_ISREG(file.Status().st_mode))
            return seen;
        return OfOpenFile(file);
    } catch (...) {
        return seen;
    }
}

bool FileSnapshot::Matches(const FileSnapshot& earlier) const
{
    if (State == Kind::Missing || earlier.State == Kind::Missing)
        return State == earlier.State;
    if (State == Kind::Read && earlier.State == Kind::Read)
        return Contents == earlier.Contents && Identity.Size == earlier.Identity.Size
               && (Identity.Size <= off_t(Contents.size()) || Identity == earlier.Identity);
    return Identity == earlier.Identity;
}
