/*
 * Records what stands under a file name, so that a later look can tell whether it is still the
 * same. Take checks the name's status first, then opens a regular file and passes it to
 * OfOpenFile; Matches compares two such records.
 */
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
    read.state = Kind::Read;
    read.identity = IdentityOf(file.Status());
    read.contents.resize(MonsterFileSize);
    read.contents.resize(file.ReadUpToAt(read.contents.data(), read.contents.size(), 0));
    return read;
}

FileSnapshot FileSnapshot::Take(const std::string& fileName) noexcept
{
    FileSnapshot seen;
    FileStatus status;
    if (!StatusOfPath(fileName, status)) {
        // A name that is not there stays Missing; another error, such as EACCES, gives Unread with
        // an all-zero identity.
        if (errno != ENOENT && errno != ENOTDIR)
            seen.state = Kind::Unread;
        return seen;
    }
    // Set before the steps that can fail, so the early returns and the catch below give Unread
    // with this identity.
    seen.state = Kind::Unread;
    seen.identity = IdentityOf(status);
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
    if (state == Kind::Missing || earlier.state == Kind::Missing)
        return state == earlier.state;
    // Of a 40000-byte file contents holds only 31309 bytes, so there the identity must match as
    // well.
    if (state == Kind::Read && earlier.state == Kind::Read)
        return contents == earlier.contents && identity.size == earlier.identity.size
               && (identity.size <= off_t(contents.size()) || identity == earlier.identity);
    return identity == earlier.identity;
}
