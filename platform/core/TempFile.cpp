#include "platform/core/TempFile.h"

#include "platform/core/Errors.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view Suffix = ".tmp";

std::string BaseOf(const std::string& target)
{
    const auto slash = target.rfind('/');
    return slash == std::string::npos ? target : target.substr(slash + 1);
}

// The start of every temporary name beside target: ".<name>.".
std::string Prefix(const std::string& target)
{
    return "." + BaseOf(target) + ".";
}

// A name beside target that no other save of this or another running copy
// uses: ".<name>.<process>-<serial>.tmp". A name left by a crashed copy is
// skipped.
std::string CandidateName(const std::string& target, unsigned serial)
{
    static const long process = long(::getpid());
    return DirectoryOf(target) + Prefix(target) + std::to_string(process) + "-" + std::to_string(serial) +
           std::string(Suffix);
}

bool AllDigits(std::string_view text)
{
    return !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The process that made a temporary name beside target, 0 when the name is
// not one of them.
pid_t MakerOf(std::string_view name, const std::string& target)
{
    const std::string prefix = Prefix(target);
    if (!name.starts_with(prefix) || !name.ends_with(Suffix))
        return 0;
    name = name.substr(prefix.size(), name.size() - prefix.size() - Suffix.size());
    const auto dash = name.find('-');
    if (dash == std::string_view::npos || !AllDigits(name.substr(0, dash)) || !AllDigits(name.substr(dash + 1)))
        return 0;
    return pid_t(std::stol(std::string(name.substr(0, dash))));
}

bool ProcessRuns(pid_t process)
{
    // EPERM: it runs, as another user.
    return ::kill(process, 0) == 0 || errno != ESRCH;
}

// Makes the rename itself durable, so that a power cut after a save cannot
// bring the old file back. The new contents are already in place whatever
// happens here, so a directory that cannot be flushed is no failure.
void SyncDirectoryOf(const std::string& target)
{
    const std::string dir = DirectoryOf(target);
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

std::string DirectoryOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

TempFile::TempFile(const std::string& target, mode_t mode)
{
    static unsigned serial = 0;
    constexpr int Attempts = 100;
    for (int attempt = 1;; ++attempt) {
        path_ = CandidateName(target, serial++);
        try {
            file_ = FileDescriptor::Open(path_, O_WRONLY | O_CREAT | O_EXCL, mode);
            return;
        } catch (const EInOutError& e) {
            if (e.ErrorCode() != EEXIST || attempt == Attempts)
                throw;
        }
    }
}

TempFile::~TempFile()
{
    if (!committed_)
        ::unlink(path_.c_str());
}

void TempFile::CommitOver(const std::string& target)
{
    file_.Close();
    if (std::rename(path_.c_str(), target.c_str()) != 0)
        throw EInOutError(errno);
    committed_ = true;
    SyncDirectoryOf(target);
}

void TempFile::RemoveStale(const std::string& target) noexcept
{
    const std::string dirName = DirectoryOf(target);
    DIR* dir = ::opendir(dirName.empty() ? "." : dirName.c_str());
    if (!dir)
        return;
    const pid_t self = ::getpid();
    const uid_t user = ::geteuid();
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t maker = MakerOf(entry->d_name, target);
        if (maker <= 0 || maker == self)
            continue;
        struct stat status;
        if (::fstatat(::dirfd(dir), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode)
            || status.st_uid != user || ProcessRuns(maker))
            continue;
        ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}
