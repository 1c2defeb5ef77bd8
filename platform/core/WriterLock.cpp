#include "platform/core/WriterLock.h"

#include "platform/core/Errors.h"
#include "platform/core/TempFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <thread>

// What is locked is the directory that holds the file, by flock(2) on a
// descriptor of the directory itself. A lock file would need a directory
// that takes new files, which a game directory shared read-only may not; the
// monster file itself is no stable object, since a save renames a new file
// over it and a lock on the old one would guard nothing afterwards. The
// directory stays the same object through every save, opens for reading
// without write permission, and an exclusive flock needs no more. It locks
// all files of that directory together, which costs nothing: a save takes
// milliseconds.

namespace {

constexpr std::chrono::milliseconds PollInterval{20};

// The directory of the file that fileName finally stands for, after every
// symbolic link, so that two names of one file take the same lock. A name
// that does not resolve (no file yet) stands in its own directory.
std::string DirectoryToLock(const std::string& fileName)
{
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(fileName.c_str(), nullptr), &std::free);
    const std::string dir = DirectoryOf(resolved ? std::string(resolved.get()) : fileName);
    return dir.empty() ? "." : dir;
}

std::string BaseName(const std::string& fileName)
{
    const auto slash = fileName.rfind('/');
    return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

// Failures that mean the lock cannot be had here at all, rather than that
// someone holds it: a directory this user may enter but not list (EACCES),
// and file systems without flock, or whose flock (NFS) grants an exclusive
// lock only on a descriptor open for writing.
bool Unlockable(int errorCode)
{
    return errorCode == EACCES || errorCode == ENOLCK || errorCode == EBADF || errorCode == EINVAL
           || errorCode == EOPNOTSUPP;
}

} // namespace

WriterLock::WriterLock(const std::string& fileName, std::chrono::milliseconds wait)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    try {
        directory_ = FileDescriptor::Open(DirectoryToLock(fileName), O_RDONLY | O_DIRECTORY);
        // flock cannot wait for a limited time; it is asked again until then.
        while (!directory_.TryLock(LOCK_EX)) {
            const auto now = std::chrono::steady_clock::now();
            if (now >= deadline)
                throw EInOutError::Worded(EWOULDBLOCK, "Another program is writing " + BaseName(fileName)
                                                           + "; nothing was saved. Try again when it has finished.");
            std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(PollInterval, deadline - now));
        }
    } catch (const EInOutError& e) {
        // Without the lock the save goes on as it did before there was one:
        // refusing it would leave such a directory with no way to save.
        if (!Unlockable(e.ErrorCode()))
            throw;
        directory_ = FileDescriptor();
    }
}

WriterLock::~WriterLock() = default;
