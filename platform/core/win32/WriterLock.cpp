#include "platform/core/WriterLock.h"

#include "platform/core/Errors.h"
#include "platform/core/Win32Path.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <utility>

// On Windows the lock is a byte-range lock (LockFileEx, exclusive) on the
// monster file itself, through a handle open for writing: only a user who
// may write the file gets such a handle, and no other user can take the
// lock first the way a named object's name can be taken. The range lies far
// beyond the end of any monster file, so that no read or write of the file
// meets it. A holder that ends gives it up with its handle. A save that
// renames a new file over the old one leaves the lock with the old file; a
// taker that waited for it then finds the name standing for another file
// and takes that one's lock instead. Where there is no file yet, the lock is
// a named mutex in the global namespace made from the file's full path. It
// guards programs on one machine, not those of other machines on a network
// share.

namespace {

// "Global\VarnholtMonsterWriter-<hash>": the path in full, in upper case
// (names on Windows are told apart without regard to case), hashed with
// FNV-1a so that the name fits any path length.
std::wstring MutexName(const std::string& fileName)
{
    const std::wstring wide = Widened(fileName);
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetFullPathNameW(wide.c_str(), DWORD(full.size()), full.data(), nullptr);
        if (n == 0)
            throw EInOutError::OfSystem(::GetLastError());
        if (n < full.size()) {
            full.resize(n);
            break;
        }
        full.resize(n);
    }
    // KERNEL32's own upper case, the one that does not depend on the user's
    // language (USER32's CharUpperBuffW would load the window system into
    // vmobs.exe for this alone).
    std::wstring upper(full.size(), L'\0');
    if (!full.empty()
        && ::LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, full.data(), int(full.size()), upper.data(),
                          int(upper.size()))
            == int(full.size()))
        full = std::move(upper);
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const wchar_t c : full) {
        hash ^= std::uint16_t(c);
        hash *= 0x100000001b3ull;
    }
    wchar_t name[64];
    std::swprintf(name, 64, L"Global\\VarnholtMonsterWriter-%016llx", static_cast<unsigned long long>(hash));
    return name;
}

constexpr DWORD PollMilliseconds = 20;
// 2^62: past the end of any file this program writes.
constexpr DWORD LockedAtHigh = 0x40000000;

bool SameFile(HANDLE held, const std::wstring& name)
{
    const HANDLE now = ::CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
    if (now == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION a {}, b {};
    const bool same = ::GetFileInformationByHandle(held, &a) && ::GetFileInformationByHandle(now, &b)
                      && a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh
                      && a.nFileIndexLow == b.nFileIndexLow;
    ::CloseHandle(now);
    return same;
}

} // namespace

struct WriterLock::Held {
    Held() = default;
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    // Gives the lock back.
    ~Held();

    // The named lock of a file that is not there yet.
    void LockByName(const std::string& fileName, std::chrono::milliseconds wait, std::string& unlocked);

    HANDLE file = nullptr;   // the file, open for writing
    HANDLE mutex = nullptr;  // the lock while there is no file
};

std::string WriterLock::NameOf(const std::string& fileName)
{
    const auto slash = fileName.find_last_of("/\\");
    return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

WriterLock::WriterLock(const std::string& fileName, std::chrono::milliseconds wait)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    const std::wstring wide = Widened(fileName);
    held_ = std::make_unique<Held>();
    for (;;) {
        const HANDLE file = ::CreateFileW(wide.c_str(), GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_FILE_NOT_FOUND) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now());
                held_->LockByName(fileName, std::max(left, std::chrono::milliseconds(0)), unlocked_);
                return;
            }
            // A file that this user may not write (the save refuses it), a
            // folder, or one held open by a program that lets nobody write:
            // the save meets the same and says it.
            return;
        }
        for (;;) {
            OVERLAPPED at {};
            at.OffsetHigh = LockedAtHigh;
            if (::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
                break;
            const DWORD error = ::GetLastError();
            if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) {
                ::CloseHandle(file);
                unlocked_ = UnlockedNote(fileName, "its file system keeps no locks");
                return;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                ::CloseHandle(file);
                RaiseBusy(fileName, std::string());
            }
            ::Sleep(PollMilliseconds);
        }
        // A save renamed a new file over the one locked while this one
        // waited: the new one's lock is the one.
        if (SameFile(file, wide)) {
            held_->file = file;
            return;
        }
        ::CloseHandle(file);
    }
}

void WriterLock::Held::LockByName(const std::string& fileName, std::chrono::milliseconds wait,
                                  std::string& unlocked)
{
    const HANDLE mutex = ::CreateMutexW(nullptr, FALSE, MutexName(fileName).c_str());
    if (!mutex) {
        // Without the lock the save goes on as it did before there was one.
        unlocked = UnlockedNote(fileName, "its lock belongs to another user");
        return;
    }
    const DWORD waited = ::WaitForSingleObject(mutex, DWORD(std::max<std::chrono::milliseconds::rep>(wait.count(), 0)));
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        ::CloseHandle(mutex);
        RaiseBusy(fileName, std::string());
    }
    this->mutex = mutex;
}

WriterLock::Held::~Held()
{
    if (file) {
        OVERLAPPED at {};
        at.OffsetHigh = LockedAtHigh;
        ::UnlockFileEx(file, 0, 1, 0, &at);
        ::CloseHandle(file);
    }
    if (mutex) {
        ::ReleaseMutex(mutex);
        ::CloseHandle(mutex);
    }
}

WriterLock::~WriterLock() = default;
