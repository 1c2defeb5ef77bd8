#include "vmobs/MonsterSource.h"

#include "platform/core/Errors.h"
#include "platform/core/FileDescriptor.h"
#include "roster/FileLayout.h"
#include "roster/StockMonsters.h"

#include <cerrno>
#include <span>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads to the end of a file that is known to be a file, pipe or FIFO;
// counts but does not keep what lies past keep bytes.
std::string ReadToEnd(FileDescriptor& file, std::size_t keep, std::size_t limit, std::uint64_t& size)
{
    std::string bytes;
    char buffer[65536];
    size = 0;
    for (;;) {
        const std::size_t n = file.ReadUpTo(buffer, sizeof buffer);
        if (bytes.size() < keep)
            bytes.append(buffer, std::min(n, keep - bytes.size()));
        size += n;
        if (size > limit)
            throw EInOutError(EFBIG);
        if (n < sizeof buffer)
            return bytes;
    }
}

// The file under fileName opened for reading, when it is a regular file, a
// pipe or a FIFO; status gets its status.
FileDescriptor OpenReadable(const std::string& fileName, FileStatus& status)
{
    FileDescriptor file;
    if (fileName == "-") {
        file = FileDescriptor::Adopt(::dup(STDIN_FILENO));
        if (!file.IsOpen())
            throw EInOutError(errno);
    } else {
        // A socket does not open at all (ENXIO); it is no file to read, as a
        // device is not.
        if (StatusOfPath(fileName, status) && status.IsSocket())
            throw EInOutError(EACCES);
        // Without blocking: a FIFO with no writer yet would hold the open.
        file = FileDescriptor::Open(fileName, O_RDONLY | OpenNonBlocking);
    }
    status = file.Status();
    if (S_ISDIR(status.st_mode))
        throw EInOutError(EISDIR);
    if (!S_ISREG(status.st_mode) && !S_ISFIFO(status.st_mode) && fileName != "-")
        throw EInOutError(EACCES);
    if (fileName != "-")
        file.SetBlocking();
    return file;
}

} // namespace

std::string ReadWholeFile(const std::string& fileName, std::size_t limit, FileStatus* identity)
{
    FileStatus status;
    FileDescriptor file = OpenReadable(fileName, status);
    if (identity)
        *identity = status;
    std::uint64_t size = 0;
    std::string bytes = ReadToEnd(file, limit, limit, size);
    file.Close();
    return bytes;
}

MonsterSource ReadMonsterSource(const std::string& fileName, Missing missing)
{
    MonsterSource source;
    FileStatus status;
    FileDescriptor file;
    try {
        file = OpenReadable(fileName, status);
    } catch (const EInOutError& e) {
        if (e.ErrorCode() == ENOENT && missing == Missing::MeansStock) {
            source.monsters = StockRoster();
            source.state = LoadState::Missing;
            return source;
        }
        throw;
    }
    // Bytes past the records are not kept, only counted (and not even that
    // for a regular file, whose size is known).
    std::string bytes;
    std::uint64_t size = 0;
    if (S_ISREG(status.st_mode)) {
        bytes.resize(MonsterFileSize);
        bytes.resize(file.ReadUpTo(bytes.data(), bytes.size()));
        size = std::uint64_t(status.st_size);
    } else {
        bytes = ReadToEnd(file, MonsterFileSize, std::size_t(1) << 30, size);
    }
    file.Close();
    DecodeRoster(source.monsters, std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
    source.fileSize = size;
    return source;
}
