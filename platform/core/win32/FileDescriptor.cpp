#include "platform/core/FileDescriptor.h"

#include "platform/core/Errors.h"
#include "platform/core/Win32Path.h"

#include <windows.h>

#include <cerrno>
#include <climits>
#include <io.h>
#include <utility>

namespace {

[[noreturn]] void RaiseLastError()
{
    throw EInOutError::OfSystem(::GetLastError());
}

HANDLE HandleOf(int fd)
{
    return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

// Seconds and nanoseconds since 1970 of a FILETIME (100 ns since 1601).
void SetTime(FileStatus& status, const FILETIME& time)
{
    constexpr std::int64_t TicksPerSecond = 10'000'000;
    constexpr std::int64_t From1601To1970 = 11'644'473'600;
    const std::int64_t ticks = std::int64_t((std::uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime);
    status.st_mtim.tv_sec = ticks / TicksPerSecond - From1601To1970;
    status.st_mtim.tv_nsec = (ticks % TicksPerSecond) * 100;
}

// False, with the system's error left for GetLastError(), when the handle
// tells nothing.
bool StatusOfHandle(HANDLE handle, FileStatus& status)
{
    status = FileStatus();
    switch (::GetFileType(handle)) {
    case FILE_TYPE_PIPE:
        status.st_mode = S_IFIFO | 0666;
        return true;
    case FILE_TYPE_CHAR:
        status.st_mode = S_IFCHR | 0666;
        return true;
    case FILE_TYPE_DISK:
        break;
    default:
        if (::GetLastError() != NO_ERROR)
            return false;
        status.st_mode = S_IFCHR | 0666;
        return true;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(handle, &info))
        return false;
    const bool directory = info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
    const bool readOnly = info.dwFileAttributes & FILE_ATTRIBUTE_READONLY;
    status.st_mode = (directory ? S_IFDIR : S_IFREG) | (readOnly ? 0444 : 0666);
    status.st_dev = info.dwVolumeSerialNumber;
    status.st_ino = (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    status.st_nlink = info.nNumberOfLinks;
    status.st_size = std::int64_t((std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    SetTime(status, info.ftLastWriteTime);
    return true;
}

// Where a transfer at offset goes on after done bytes (an offset of -1
// stands for the file position, and needs no OVERLAPPED at all).
OVERLAPPED At(off_t offset, std::size_t done)
{
    OVERLAPPED position{};
    if (offset >= 0) {
        const std::uint64_t from = std::uint64_t(offset) + done;
        position.Offset = DWORD(from);
        position.OffsetHigh = DWORD(from >> 32);
    }
    return position;
}

// Every open lets others read, write, rename and delete the file: a save
// renames its new file over the old one while a reader may hold it.
constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

} // namespace

std::wstring Widened(const std::string& utf8)
{
    if (utf8.empty())
        return {};
    if (utf8.size() > INT_MAX)
        throw EInOutError(ENAMETOOLONG);
    const int length = int(utf8.size());
    const int size = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, nullptr, 0);
    if (size == 0)
        RaiseLastError();
    std::wstring wide(std::size_t(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, wide.data(), size);
    return wide;
}

std::string Narrowed(const std::wstring& utf16)
{
    if (utf16.empty())
        return {};
    const int length = int(utf16.size());
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, nullptr, 0, nullptr, nullptr);
    std::string text(std::size_t(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, text.data(), size, nullptr, nullptr);
    return text;
}

// Opening a file never waits on Windows.
const int OpenNonBlocking = 0;

bool FileStatus::IsSocket() const noexcept
{
    return false;
}

bool StatusOfPath(const std::string& path, FileStatus& status, bool followLinks)
{
    std::wstring wide;
    try {
        wide = Widened(path);
    } catch (const EInOutError& e) {
        errno = e.ErrorCode();
        return false;
    }
    // Attributes only, so that a file that may not be read still tells;
    // backup semantics open a directory too.
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    const HANDLE handle = ::CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, ShareAll, nullptr, OPEN_EXISTING, flags, nullptr);
    bool known = handle != INVALID_HANDLE_VALUE && StatusOfHandle(handle, status);
    const DWORD error = ::GetLastError();
    if (handle != INVALID_HANDLE_VALUE)
        ::CloseHandle(handle);
    if (!known)
        errno = EInOutError::ErrnoOf(error);
    return known;
}

void FileDescriptor::CloseQuietly() noexcept
{
    if (fd_ >= 0)
        ::_close(fd_);
}

FileDescriptor FileDescriptor::Open(const std::string& path, int flags, mode_t mode)
{
    const int accessMode = flags & (O_RDONLY | O_WRONLY | O_RDWR);
    const DWORD access = accessMode == O_RDWR     ? GENERIC_READ | GENERIC_WRITE
                         : accessMode == O_WRONLY ? GENERIC_WRITE
                                                  : GENERIC_READ;
    const bool create = flags & O_CREAT;
    const DWORD disposition = create && (flags & O_EXCL) ? CREATE_NEW
                              : create && (flags & O_TRUNC) ? CREATE_ALWAYS
                              : create                      ? OPEN_ALWAYS
                              : (flags & O_TRUNC)           ? TRUNCATE_EXISTING
                                                            : OPEN_EXISTING;
    // A new file without any write bit is made read-only, as Windows knows it.
    const DWORD attributes = create && !(mode & 0222) ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
    const HANDLE handle =
        ::CreateFileW(Widened(path).c_str(), access, ShareAll, nullptr, disposition, attributes, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        RaiseLastError();
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY | (flags & (O_WRONLY | O_RDWR)));
    if (fd < 0) {
        ::CloseHandle(handle);
        throw EInOutError(EMFILE);
    }
    return FileDescriptor(fd);
}

FileDescriptor FileDescriptor::Duplicate() const
{
    const int fd = ::_dup(fd_);
    if (fd < 0)
        throw EInOutError(errno);
    return FileDescriptor(fd);
}

FileStatus FileDescriptor::Status() const
{
    FileStatus status;
    if (!StatusOfHandle(HandleOf(fd_), status))
        RaiseLastError();
    return status;
}

void FileDescriptor::SetBlocking() {}

// An offset of -1 stands for the file position.
std::size_t FileDescriptor::ReadUpToAt(void* buffer, std::size_t size, off_t offset)
{
    auto* at = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const DWORD chunk = DWORD(std::min<std::size_t>(size - done, 1u << 30));
        OVERLAPPED position = At(offset, done);
        DWORD n = 0;
        if (!::ReadFile(HandleOf(fd_), at + done, chunk, &n, offset >= 0 ? &position : nullptr)) {
            // The end of a file read at an offset, and of a pipe whose
            // writer has gone.
            const DWORD error = ::GetLastError();
            if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE)
                break;
            throw EInOutError::OfSystem(error);
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

void FileDescriptor::WriteAllAt(const void* buffer, std::size_t size, off_t offset)
{
    const auto* at = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const DWORD chunk = DWORD(std::min<std::size_t>(size - done, 1u << 30));
        OVERLAPPED position = At(offset, done);
        DWORD n = 0;
        if (!::WriteFile(HandleOf(fd_), at + done, chunk, &n, offset >= 0 ? &position : nullptr))
            RaiseLastError();
        if (n == 0)
            throw EInOutError::OfSystem(ERROR_DISK_FULL);
        done += n;
    }
}

void FileDescriptor::Reserve(off_t size)
{
    // Only ever more than the file holds: an allocation below its size would
    // cut it. A file system that cannot reserve goes on without; a full disk
    // is the one refusal that matters.
    FILE_STANDARD_INFO info;
    if (size <= 0 || !::GetFileInformationByHandleEx(HandleOf(fd_), FileStandardInfo, &info, sizeof info)
        || info.AllocationSize.QuadPart >= size)
        return;
    FILE_ALLOCATION_INFO allocation;
    allocation.AllocationSize.QuadPart = size;
    if (!::SetFileInformationByHandle(HandleOf(fd_), FileAllocationInfo, &allocation, sizeof allocation)) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL)
            throw EInOutError::OfSystem(error);
    }
}

void FileDescriptor::Truncate(off_t size)
{
    FILE_END_OF_FILE_INFO end;
    end.EndOfFile.QuadPart = size;
    if (!::SetFileInformationByHandle(HandleOf(fd_), FileEndOfFileInfo, &end, sizeof end))
        RaiseLastError();
}

void FileDescriptor::Sync()
{
    if (!::FlushFileBuffers(HandleOf(fd_)))
        RaiseLastError();
}

void FileDescriptor::Close()
{
    // CloseHandle reports nothing worth knowing for a file that has been
    // flushed; the descriptor is gone either way.
    if (::_close(std::exchange(fd_, -1)) != 0)
        throw EInOutError(errno);
}
