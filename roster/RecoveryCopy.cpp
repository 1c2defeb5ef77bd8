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

#ifdef _WIN32
#include "platform/core/Win32Path.h"

#include <windows.h>
#else
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
constexpr char Separator = '\\';
constexpr const char* Separators = "\\/";

// "C:\..." or a network path, "\\server\share\...".
bool isAbsolute(const char* path)
{
    if (!path)
        return false;
    const bool drive = ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) && path[1] == ':'
                       && (path[2] == '\\' || path[2] == '/');
    return drive || (path[0] == '\\' && path[1] == '\\');
}
#else
constexpr char Separator = '/';
constexpr const char* Separators = "/";

bool isAbsolute(const char* path)
{
    return path && path[0] == '/';
}
#endif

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
    const std::string last = directory.substr(directory.find_last_of(Separators) + 1);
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

#ifdef _WIN32
// Makes path and its missing parents. The folder of the copies lies in the
// user's own %LOCALAPPDATA%, which only that user (and the administrators)
// may enter, and the folders made in it inherit that.
void makePrivateDirectory(const std::string& path)
{
    for (std::size_t at = path.find_first_of(Separators, 3);; at = path.find_first_of(Separators, at + 1)) {
        if (!::CreateDirectoryW(Widened(path.substr(0, at)).c_str(), nullptr)
            && ::GetLastError() != ERROR_ALREADY_EXISTS)
            throw EInOutError::OfSystem(::GetLastError());
        if (at == std::string::npos)
            return;
    }
}
#else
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
#endif

}  // namespace

#ifdef _WIN32
std::string CurrentGameDirectory()
{
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetCurrentDirectoryW(DWORD(buffer.size()), buffer.data());
        if (n == 0)
            return {};
        if (n < buffer.size()) {
            buffer.resize(n);
            return Narrowed(buffer);
        }
        buffer.resize(n);
    }
}

// %LOCALAPPDATA%\monedit: the user's own application data of this machine,
// which roams to no other.
std::string RecoveryDirectory()
{
    const wchar_t* local = ::_wgetenv(L"LOCALAPPDATA");
    if (!local)
        return {};
    const std::string directory = Narrowed(local);
    if (!isAbsolute(directory.c_str()))
        return {};
    return directory + "\\monedit";
}
#else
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
#endif

std::string RecoveryCopyPath(const std::string& gameDirectory)
{
    const std::string directory = RecoveryDirectory();
    if (directory.empty() || !isAbsolute(gameDirectory.c_str()))
        return {};
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(pathHash(gameDirectory)));
    const std::string part = readablePart(gameDirectory);
    return directory + Separator + (part.empty() ? "" : part + "-") + hash + ".dat";
}

std::optional<FileImage> ReadRecoveryCopy(const std::string& path)
{
    try {
        auto file = FileDescriptor::Open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
        const FileStatus status = file.Status();
        if (!S_ISREG(status.st_mode) || status.st_size != off_t(MonsterFileSize))
            return std::nullopt;
        FileImage image;
        if (file.ReadUpTo(image.data(), image.size()) != image.size())
            return std::nullopt;
        return image;
    } catch (const EInOutError&) {
        return std::nullopt;
    }
}

void WriteRecoveryCopy(const std::string& path, const FileImage& image)
{
    makePrivateDirectory(path.substr(0, path.find_last_of(Separators)));
#ifndef _WIN32
    // Made first with mode 0600, which the safe save carries over; a link in
    // its place is refused.
    auto file = FileDescriptor::Open(path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK, 0600);
    if ((file.Status().st_mode & 07777) != 0600)
        file.ChangeMode(0600);
    file.Close();
#endif
    WriteFileSafely(path, image);
}

void RemoveRecoveryCopy(const std::string& path) noexcept
{
    if (path.empty())
        return;
#ifdef _WIN32
    try {
        ::DeleteFileW(Widened(path).c_str());
    } catch (const EInOutError&) {
        // A name that is no UTF-8 names no copy of ours.
    }
#else
    ::unlink(path.c_str());
#endif
}
