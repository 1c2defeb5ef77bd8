#include "platform/core/SafeWrite.h"

#include "platform/core/Errors.h"
#include "platform/core/FileDescriptor.h"
#include "platform/core/SaveSteps.h"
#include "platform/core/TempFile.h"
#include "platform/core/Win32Path.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

// The Windows save, with the file's folder held open throughout so that it
// cannot be swapped for another meanwhile: a new file beside the old one, flushed with
// FlushFileBuffers and moved over it with MoveFileExW (replace, write
// through); where the folder takes no new file, or the old file cannot be
// replaced while it stays open elsewhere, it is rewritten in place with the
// overwritten bytes kept aside, as on POSIX systems.

namespace {

// The attributes that the new file takes over from the old one; the rest
// (compression, encryption, sparseness) are the folder's business.
constexpr DWORD KeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

bool IsRefusal(int errorCode)
{
    return errorCode == EACCES;
}

// False when the file does not hold the old contents afterwards.
bool PutBack(FileDescriptor& file, const std::vector<unsigned char>& start, std::int64_t size) noexcept
{
    try {
        file.WriteAllAt(start.data(), start.size(), 0);
        if (size <= std::int64_t(start.size()))
            file.Truncate(size);
        file.Sync();
        return true;
    } catch (...) {
        return false;
    }
}

// Rewrites the file where it stands, which keeps its security, attributes
// and links. The space is reserved before the first byte changes, and what
// is overwritten is kept to be put back should a later step fail; a longer
// file is cut to size last.
void RewriteInPlace(const std::string& fileName, std::span<const unsigned char> bytes)
{
    auto file = FileDescriptor::Open(fileName, O_RDWR);
    const std::int64_t newSize = std::int64_t(bytes.size());
    std::int64_t oldSize = file.Status().st_size;
    std::vector<unsigned char> start(std::size_t(std::min(oldSize, newSize)));
    start.resize(file.ReadUpToAt(start.data(), start.size(), 0));
    if (std::int64_t(start.size()) < std::min(oldSize, newSize))
        oldSize = std::int64_t(start.size());
    file.Reserve(newSize);
    try {
        file.WriteAllAt(bytes.data(), bytes.size(), 0);
        file.Sync();
        if (oldSize > newSize) {
            file.Truncate(newSize);
            file.Sync();
        }
    } catch (const EInOutError& e) {
        if (PutBack(file, start, oldSize))
            throw;
        throw EInOutError::Worded(e.ErrorCode(), std::string(e.what()) + "; " + fileName
                                                     + " could not be put back as it was and may be damaged");
    }
    file.Close();
}

// False when the file must be rewritten in place instead.
bool WriteByRename(const std::string& fileName, std::optional<DWORD> oldAttributes, std::span<const unsigned char> bytes)
{
    std::optional<TempFile> temp;
    try {
        temp.emplace(fileName, 0666);
    } catch (const EInOutError& e) {
        if (!oldAttributes || !IsRefusal(e.ErrorCode()))
            throw;
        return false;
    }
    FileDescriptor& file = temp->File();
    file.WriteAll(bytes.data(), bytes.size());
    file.Sync();
    try {
        temp->CommitOver();
    } catch (const EInOutError& e) {
        // Held open by a program that lets nobody rename it, or a folder
        // that lets no file in it be replaced.
        if (!oldAttributes || !IsRefusal(e.ErrorCode()))
            throw;
        return false;
    }
    if (oldAttributes && (*oldAttributes & KeptAttributes))
        ::SetFileAttributesW(Widened(fileName).c_str(), *oldAttributes & KeptAttributes);
    return true;
}

// The folder of the file, held open without leave to rename or delete it
// until the save is done. Windows renames no folder while a handle of it, or
// of anything in it, is open without that leave, so the names of the save's
// later steps stand for the folder that was looked at first: one swapped
// for a link or junction meanwhile cannot send the save elsewhere.
class HeldFolder {
public:
    explicit HeldFolder(const std::string& fileName)
    {
        const std::string dir = DirectoryOf(fileName);
        handle_ = ::CreateFileW(Widened(dir.empty() ? std::string(".") : dir).c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (handle_ != INVALID_HANDLE_VALUE)
            return;
        const DWORD error = ::GetLastError();
        // A folder that is not there fails the save as it is; one that
        // another program is renaming right now, or will not let be
        // held, is saved into as before.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_DIRECTORY)
            throw EInOutError::OfSystem(error);
    }
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;
    ~HeldFolder()
    {
        if (handle_ != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle_);
    }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

} // namespace

void IgnoreFileSizeSignal()
{
    // Windows has no such signal: a write past a limit fails by itself.
}

struct SaveTarget {
    std::string fileName;
    HeldFolder folder;
    std::optional<DWORD> oldAttributes;
    bool link = false;  // a symbolic link or junction
};

void SaveTargetDeleter::operator()(SaveTarget* target) const noexcept
{
    delete target;
}

CheckedTarget CheckTarget(const std::string& fileName)
{
    const std::wstring wide = Widened(fileName);
    CheckedTarget target(new SaveTarget{fileName, HeldFolder(fileName), std::nullopt});
    if (const DWORD attributes = ::GetFileAttributesW(wide.c_str()); attributes != INVALID_FILE_ATTRIBUTES)
        target->oldAttributes = attributes;
    else if (::GetLastError() != ERROR_FILE_NOT_FOUND)
        throw EInOutError::OfSystem(::GetLastError());
    if (target->oldAttributes) {
        // A read-only file is refused here, whatever the system would let a
        // rename do to it: it is not to be replaced.
        if (*target->oldAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DEVICE))
            throw EInOutError::OfSystem(ERROR_ACCESS_DENIED);
        target->link = *target->oldAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
    }
    return target;
}

// A symbolic link or junction: a rename would replace the link itself, so
// its target is rewritten through it instead.
SaveWay ChooseWay(const SaveTarget& target)
{
    return target.link ? SaveWay::InPlace : SaveWay::Rename;
}

bool WriteBesideAndRename(const SaveTarget& target, std::span<const unsigned char> bytes)
{
    return WriteByRename(target.fileName, target.oldAttributes, bytes);
}

void WriteInPlace(const SaveTarget& target, std::span<const unsigned char> bytes)
{
    RewriteInPlace(target.fileName, bytes);
}

// Saved through a link, the temporaries of killed saves are left as they are.
void RemoveStaleTemporaries(const SaveTarget& target) noexcept
{
    if (!target.link)
        TempFile::RemoveStale(target.fileName);
}
