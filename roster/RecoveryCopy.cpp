#include "roster/RecoveryCopy.h"

#include "platform/core/Errors.h"
#include "platform/core/FileDescriptor.h"
#include "platform/core/SafeWrite.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isAbsolute(const char* path)
{
    return path && path[0] == '/';
}

// FNV-1a, 64 bits: the same name for the same directory in every version of
// the program, which std::hash does not promise.
std::uint64_t pathHash(const std::string& path)
{
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const unsigned char c : path) {
        hash ^= c;
        hash *= 0x100000001b3u;
    }
    return hash;
}

// The last part of the directory's path, as far as it is safe and short in
// a file name: for a person looking into the directory of the copies.
std::string readablePart(const std::string& directory)
{
    constexpr std::size_t MaxLength = 40;
    const std::string last = directory.substr(directory.find_last_of('/') + 1);
    std::string part;
    for (const unsigned char c : last.substr(0, MaxLength)) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
                           || c == '_' || c == '.';
        part += plain ? char(c) : '_';
    }
    if (!part.empty() && part[0] == '.')
        part[0] = '_';  // no hidden file
    return part;
}

// Makes path and its missing parents, each with mode 0700.
void makeDirectories(const std::string& path)
{
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            throw EInOutError(errno);
        if (slash == std::string::npos)
            return;
    }
}

// The directory of the copies, which only this user may enter.
void makePrivateDirectory(const std::string& path)
{
    makeDirectories(path);
    struct stat status;
    if (::lstat(path.c_str(), &status) != 0)
        throw EInOutError(errno);
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::geteuid())
        throw EInOutError(EACCES);
    if ((status.st_mode & 07777) != 0700 && ::chmod(path.c_str(), 0700) != 0)
        throw EInOutError(errno);
}

}  // namespace

std::string CurrentGameDirectory()
{
    // getcwd gives the path with every link resolved.
    char buffer[PATH_MAX];
    if (!::getcwd(buffer, sizeof buffer))
        return {};
    return buffer;
}

std::string RecoveryDirectory()
{
    if (const char* state = std::getenv("XDG_STATE_HOME"); isAbsolute(state))
        return std::string(state) + "/monedit";
    const char* home = std::getenv("HOME");
    if (!isAbsolute(home)) {
        const passwd* user = ::getpwuid(::geteuid());
        home = user ? user->pw_dir : nullptr;
    }
    if (!isAbsolute(home))
        return {};
    return std::string(home) + "/.local/state/monedit";
}

std::string RecoveryCopyPath(const std::string& gameDirectory)
{
    const std::string directory = RecoveryDirectory();
    if (directory.empty() || !isAbsolute(gameDirectory.c_str()))
        return {};
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(pathHash(gameDirectory)));
    const std::string part = readablePart(gameDirectory);
    return directory + "/" + (part.empty() ? "" : part + "-") + hash + ".dat";
}

std::optional<TMonsterImage> ReadRecoveryCopy(const std::string& path)
{
    try {
        auto file = FileDescriptor::Open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
        const struct stat status = file.Status();
        if (!S_ISREG(status.st_mode) || status.st_size != off_t(MonsterFileSize))
            return std::nullopt;
        TMonsterImage image;
        if (file.ReadUpTo(image.data(), image.size()) != image.size())
            return std::nullopt;
        return image;
    } catch (const EInOutError&) {
        return std::nullopt;
    }
}

void WriteRecoveryCopy(const std::string& path, const TMonsterImage& image)
{
    makePrivateDirectory(path.substr(0, path.find_last_of('/')));
    // Made first with mode 0600, which the safe save carries over; a link in
    // its place is refused.
    auto file = FileDescriptor::Open(path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK, 0600);
    if ((file.Status().st_mode & 07777) != 0600)
        file.ChangeMode(0600);
    file.Close();
    WriteFileSafely(path, image);
}

void RemoveRecoveryCopy(const std::string& path) noexcept
{
    if (!path.empty())
        ::unlink(path.c_str());
}
