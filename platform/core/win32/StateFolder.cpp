#include "platform/core/StateFolder.h"

#include "platform/core/Errors.h"
#include "platform/core/SafeWrite.h"
#include "platform/core/Win32Path.h"

#include <windows.h>

#include <cstdlib>
#include <fcntl.h>
#include <io.h>

// The folder by its path: %LOCALAPPDATA% is the user's own, and Windows has
// no calls relative to a folder's handle.

namespace {

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

// A lock file's handle as the descriptor that closes it (and so removes the
// file); false, with the handle closed, when the run time takes no more.
bool Held(HANDLE handle, FileDescriptor& file)
{
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(handle);
        return false;
    }
    file = FileDescriptor::Adopt(fd);
    return true;
}

}  // namespace

char PathSeparator()
{
    return '\\';
}

const char* PathSeparators()
{
    return "\\/";
}

bool IsAbsolutePath(const char* path)
{
    return path && WindowsRootLength(path) > 0;
}

std::string CurrentFolder()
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

std::string UserStateFolder(const std::string& name)
{
    const wchar_t* local = ::_wgetenv(L"LOCALAPPDATA");
    if (!local)
        return {};
    std::string directory = Narrowed(local);
    if (!IsAbsolutePath(directory.c_str()))
        return {};
    while (directory.size() > WindowsRootLength(directory) && IsSeparator(directory.back()))
        directory.pop_back();
    return directory + (IsSeparator(directory.back()) ? "" : "\\") + name;
}

const char* UserStateFolderHelp()
{
    return "Save) are kept in %LOCALAPPDATA%\\monedit and offered at the next start in the\n"
           "same folder. Only one copy runs at a time: starting it again brings the\n"
           "running window forward.\n";
}

unsigned long ProcessNumber()
{
    return ::GetCurrentProcessId();
}

PrivateFolder::PrivateFolder(std::string path) : path_(std::move(path)) {}

std::string PrivateFolder::Check(bool create)
{
    if (create)
        MakeFolders();
    const DWORD attributes = ::GetFileAttributesW(Widened(path_).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return create ? "cannot be made" : std::string();
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return "is a link to another folder";
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return "is no folder";
    present_ = true;
    return {};
}

std::vector<std::string> PrivateFolder::Names() const
{
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW(Widened(path_ + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do
        names.push_back(Narrowed(found.cFileName));
    while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return names;
}

FileDescriptor PrivateFolder::Open(const std::string& name) const
{
    return FileDescriptor::Open(Path(name), O_RDONLY);
}

void PrivateFolder::Write(const std::string& name, std::span<const unsigned char> bytes) const
{
    WriteFileSafely(Path(name), bytes);
}

bool PrivateFolder::Rename(const std::string& from, const std::string& to) const
{
    return ::MoveFileExW(Widened(Path(from)).c_str(), Widened(Path(to)).c_str(), MOVEFILE_WRITE_THROUGH);
}

bool PrivateFolder::Exists(const std::string& name) const
{
    return ::GetFileAttributesW(Widened(Path(name)).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void PrivateFolder::Remove(const std::string& name) const noexcept
{
    try {
        ::DeleteFileW(Widened(Path(name)).c_str());
    } catch (const EInOutError&) {
    }
}

// A lock file is held open unshared, and goes when its holder does: one that
// opens holds nothing (left by a power cut).
LockTry PrivateFolder::TryLock(const std::string& name, HeldLock& lock) const
{
    const HANDLE handle = ::CreateFileW(Widened(Path(name)).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle != INVALID_HANDLE_VALUE)
        return Held(handle, lock.file_) ? LockTry::Taken : LockTry::HeldElsewhere;
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND)
        return LockTry::NoLockFile;
    return LockTry::HeldElsewhere;
}

bool PrivateFolder::MakeLock(const std::string& name, HeldLock& lock) const
{
    const HANDLE handle = ::CreateFileW(Widened(Path(name)).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        if (Held(handle, lock.file_))
            return true;
        throw EInOutError(EMFILE);
    }
    if (::GetLastError() == ERROR_FILE_EXISTS || ::GetLastError() == ERROR_SHARING_VIOLATION)
        return false;
    throw EInOutError::OfSystem(::GetLastError());
}

// The lock file goes with the handle.
void PrivateFolder::RemoveLock(const std::string&, HeldLock& lock) const noexcept
{
    lock.file_ = FileDescriptor();
}

// The folder and its missing parents; the root of the path (a drive or a
// network share) is never made. The folders made inherit the permissions of
// the user's own %LOCALAPPDATA%.
void PrivateFolder::MakeFolders() const
{
    const std::size_t root = WindowsRootLength(path_);
    for (std::size_t at = path_.find_first_of(PathSeparators(), root);; at = path_.find_first_of(PathSeparators(), at + 1)) {
        const std::string part = path_.substr(0, at);
        if (part.size() > root && !::CreateDirectoryW(Widened(part).c_str(), nullptr)
            && ::GetLastError() != ERROR_ALREADY_EXISTS)
            throw EInOutError::OfSystem(::GetLastError());
        if (at == std::string::npos)
            return;
    }
}
