// For rand_s.
#define _CRT_RAND_S
#include <stdlib.h>

#include "platform/core/TempFile.h"

#include "platform/core/Errors.h"
#include "platform/core/Win32Path.h"

#include <windows.h>

#include <cerrno>
#include <charconv>
#include <optional>
#include <string_view>

namespace {

constexpr std::string_view Suffix = ".tmp";

std::size_t AfterDirectory(const std::string& path)
{
    const auto slash = path.find_last_of("/\\");
    if (slash != std::string::npos)
        return slash + 1;
    // "C:vmobs.dat": the current directory of drive C.
    return path.size() >= 2 && path[1] == ':' ? 2 : 0;
}

std::string Prefix(const std::string& target)
{
    return "." + target.substr(AfterDirectory(target)) + ".";
}

// The process that made a temporary name starting with prefix.
std::optional<DWORD> MakerOf(std::string_view name, std::string_view prefix)
{
    if (!name.starts_with(prefix) || !name.ends_with(Suffix))
        return std::nullopt;
    name = name.substr(prefix.size(), name.size() - prefix.size() - Suffix.size());
    const auto dash = name.find('-');
    DWORD process = 0;
    unsigned serial = 0;
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == name.size())
        return std::nullopt;
    const auto [p, e1] = std::from_chars(name.data(), name.data() + dash, process);
    const auto [s, e2] = std::from_chars(name.data() + dash + 1, name.data() + name.size(), serial);
    if (e1 != std::errc() || p != name.data() + dash || e2 != std::errc() || s != name.data() + name.size())
        return std::nullopt;
    return process;
}

bool ProcessRuns(DWORD process)
{
    const HANDLE handle = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
    if (!handle)
        // Access denied: it runs, as someone we may not look at.
        return ::GetLastError() != ERROR_INVALID_PARAMETER;
    DWORD code = 0;
    const bool runs = !::GetExitCodeProcess(handle, &code) || code == STILL_ACTIVE;
    ::CloseHandle(handle);
    return runs;
}

} // namespace

// ".<name>.<process>-<random>.tmp" beside target. Windows gives the new file
// to whoever makes it, so the process alone tells whose it is; the random
// number keeps anyone from making the name first. The serial number stands
// in where the system gives no random one.
std::string TempFile::CandidateName(const std::string& target, unsigned serial)
{
    unsigned random = 0;
    if (::rand_s(&random) != 0)
        random = serial ^ unsigned(::GetTickCount64() * 2654435761u);
    return DirectoryOf(target) + Prefix(target) + std::to_string(::GetCurrentProcessId()) + "-"
           + std::to_string(random) + std::string(Suffix);
}

std::string DirectoryOf(const std::string& path)
{
    return path.substr(0, AfterDirectory(path));
}

TempFile::TempFile(const std::string& target, mode_t mode)
{
    target_ = target;
    Create(mode);
}

FileDescriptor TempFile::OpenNew(const std::string& name, mode_t mode) const
{
    return FileDescriptor::Open(name, O_WRONLY | O_CREAT | O_EXCL, mode);
}

TempFile::~TempFile()
{
    if (committed_ || path_.empty())
        return;
    file_ = FileDescriptor();
    try {
        ::DeleteFileW(Widened(path_).c_str());
    } catch (...) {
        // The name was made from one that converted.
    }
}

void TempFile::CommitOver()
{
    file_.Close();
    // Write-through: the rename is on disk when the call returns, so that a
    // power cut after a save cannot bring the old file back.
    if (!::MoveFileExW(Widened(path_).c_str(), Widened(target_).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throw EInOutError::OfSystem(::GetLastError());
    committed_ = true;
}

void TempFile::RemoveStale(const std::string& target) noexcept
{
    try {
        const std::string dir = DirectoryOf(target);
        const std::string prefix = Prefix(target);
        WIN32_FIND_DATAW found;
        const HANDLE search = ::FindFirstFileExW(Widened(dir + prefix + "*" + std::string(Suffix)).c_str(),
                                                 FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
        if (search == INVALID_HANDLE_VALUE)
            return;
        const DWORD self = ::GetCurrentProcessId();
        do {
            const std::string name = Narrowed(found.cFileName);
            const std::optional<DWORD> maker = MakerOf(name, prefix);
            if (!maker || *maker == self || (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
                || ProcessRuns(*maker))
                continue;
            ::DeleteFileW(Widened(dir + name).c_str());
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
    } catch (...) {
        // Clearing up is no part of the save, which has succeeded.
    }
}
