#include "platform/core/TempFile.h"

#include "platform/core/Errors.h"
#include "platform/core/posix/PosixFile.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <sys/random.h>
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
    const std::string_view serial = name.substr(second == std::string_view::npos ? name.size() : second + 1);
    if (second == std::string_view::npos || !IsNumber(name.substr(0, first), maker.user)
        || !IsNumber(name.substr(first + 1, second - first - 1), maker.process) || serial.empty()
        || serial.find_first_not_of("0123456789abcdef") != std::string_view::npos || maker.process <= 0)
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
// happens here, so a directory that cannot be flushed (one that this user
// may enter but not read, say) is no failure.
void SyncDirectory(const FileDescriptor& dir)
{
    const int fd = ::openat(dir.Native(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Bits that nobody else can foresee, so that no one can make the name of a
// save's temporary file before it does.
std::string RandomPart()
{
    unsigned char bytes[8] = {};
    if (::getrandom(bytes, sizeof bytes, 0) != ssize_t(sizeof bytes)) {
        // Not to be had (a kernel without it): the time, which is still
        // unknown in advance to the nanosecond.
        timespec now {};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        const auto mixed = std::uint64_t(now.tv_nsec) * 0x9e3779b97f4a7c15ull ^ std::uint64_t(now.tv_sec);
        for (std::size_t i = 0; i < sizeof bytes; ++i)
            bytes[i] = static_cast<unsigned char>(mixed >> (8 * i));
    }
    static constexpr char Hex[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char b : bytes) {
        text += Hex[b >> 4];
        text += Hex[b & 15];
    }
    return text;
}

} // namespace

// A name beside target that no other save of this or another running copy
// uses, that says who made it, and that no one else can foresee:
// ".<name>.<user>-<process>-<random hex>.tmp". The user is there because the
// file need not stay its maker's: root's save gives it the old file's owner
// before the rename. The serial number only tells the tries apart.
std::string TempFile::CandidateName(const std::string& target, unsigned)
{
    return Prefix(target) + std::to_string(::geteuid()) + "-" + std::to_string(::getpid()) + "-" + RandomPart()
           + std::string(Suffix);
}

std::string DirectoryOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

FileDescriptor OpenDirectoryOf(const std::string& path)
{
    const std::string dir = DirectoryOf(path);
    return FileDescriptor::Open(dir.empty() ? "." : dir, O_PATH | O_DIRECTORY);
}

FileDescriptor TempFile::OpenNew(const std::string& name, mode_t mode) const
{
    return OpenAt(dir_, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
}

TempFileAt::TempFileAt(const FileDescriptor& dir, const std::string& targetName, mode_t mode)
{
    dir_ = dir.Duplicate();
    target_ = targetName;
    Create(mode);
}

TempFile::TempFile(const std::string& target, mode_t mode)
{
    dir_ = OpenDirectoryOf(target);
    target_ = BaseOf(target);
    Create(mode);
}

TempFile::~TempFile()
{
    if (!committed_ && !path_.empty())
        ::unlinkat(dir_.Native(), path_.c_str(), 0);
}

void TempFile::CommitOver()
{
    file_.Close();
    if (::renameat(dir_.Native(), path_.c_str(), dir_.Native(), target_.c_str()) != 0)
        throw EInOutError(errno);
    committed_ = true;
    SyncDirectory(dir_);
}

void TempFile::RemoveStale(const std::string& target) noexcept
{
    try {
        RemoveStaleTempFiles(OpenDirectoryOf(target), BaseOf(target));
    } catch (...) {
        // Clearing up is no part of the save, which has succeeded.
    }
}

void RemoveStaleTempFiles(const FileDescriptor& directory, const std::string& targetName) noexcept
{
    const int fd = ::openat(directory.Native(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    try {
        const std::string prefix = Prefix(targetName);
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
