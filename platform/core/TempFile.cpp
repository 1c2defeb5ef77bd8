#include "platform/core/TempFile.h"

#include "platform/core/Errors.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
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

// True when text is a decimal number and nothing else, which fits number.
template <class Number>
bool IsNumber(std::string_view text, Number& number)
{
    const char* end = text.data() + text.size();
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text.front())))
        return false;
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    return error == std::errc() && stop == end;
}

struct Maker {
    uid_t user;
    pid_t process;
};

// Who made a temporary name that starts with prefix; nothing when the name
// is not one of them.
std::optional<Maker> MakerOf(std::string_view name, std::string_view prefix)
{
    if (!name.starts_with(prefix) || !name.ends_with(Suffix))
        return std::nullopt;
    name = name.substr(prefix.size(), name.size() - prefix.size() - Suffix.size());
    const auto first = name.find('-');
    const auto second = first == std::string_view::npos ? first : name.find('-', first + 1);
    Maker maker{};
    unsigned serial = 0;
    if (second == std::string_view::npos || !IsNumber(name.substr(0, first), maker.user)
        || !IsNumber(name.substr(first + 1, second - first - 1), maker.process)
        || !IsNumber(name.substr(second + 1), serial) || maker.process <= 0)
        return std::nullopt;
    return maker;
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

// A name beside target that no other save of this or another running copy
// uses, and that says who made it: ".<name>.<user>-<process>-<serial>.tmp".
// The user is there because the file need not stay its maker's: root's save
// gives it the old file's owner before the rename. A name left by a crashed
// copy is skipped.
std::string TempFile::CandidateName(const std::string& target, unsigned serial)
{
    return DirectoryOf(target) + Prefix(target) + std::to_string(::geteuid()) + "-" + std::to_string(::getpid())
           + "-" + std::to_string(serial) + std::string(Suffix);
}

std::string DirectoryOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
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
    try {
        const std::string prefix = Prefix(target);
        const pid_t self = ::getpid();
        const uid_t user = ::geteuid();
        while (const dirent* entry = ::readdir(dir)) {
            // Only this user's own names: another user's are for that user's
            // saves to clear.
            const std::optional<Maker> maker = MakerOf(entry->d_name, prefix);
            if (!maker || maker->user != user || maker->process == self)
                continue;
            // A file of this user or, for root, one that its save gave to the
            // old file's owner; never a link, a folder or the like.
            struct stat status;
            if (::fstatat(::dirfd(dir), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode)
                || (status.st_uid != user && user != 0) || ProcessRuns(maker->process))
                continue;
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
        }
    } catch (...) {
        // Clearing up is no part of the save, which has succeeded.
    }
    ::closedir(dir);
}
