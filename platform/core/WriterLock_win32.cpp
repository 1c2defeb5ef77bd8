#include "platform/core/WriterLock.h"

#include "platform/core/Errors.h"
#include "platform/core/Win32Path.h"

#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <utility>

// On Windows the lock is a named mutex in the global namespace whose name is
// made from the file's full path. A directory handle takes no byte-range lock
// (LockFileEx wants a file), and a lock file would need a folder that takes
// new files, which a shared game folder may not; a mutex needs neither, is
// seen by every session of the machine, and is given up by Windows when its
// holder ends without giving it back (an abandoned mutex is taken as free).
// It guards programs on one machine, not those of other machines on a
// network share. A mutex is held per thread: the same thread taking it twice
// is not held back, which no writer of ours does.

namespace {

std::string BaseName(const std::string& fileName)
{
    const auto slash = fileName.find_last_of("/\\");
    return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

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

} // namespace

WriterLock::WriterLock(const std::string& fileName, std::chrono::milliseconds wait)
{
    const HANDLE mutex = ::CreateMutexW(nullptr, FALSE, MutexName(fileName).c_str());
    if (!mutex)
        // Without the lock the save goes on as it did before there was one.
        return;
    const DWORD waited = ::WaitForSingleObject(mutex, DWORD(std::max<std::chrono::milliseconds::rep>(wait.count(), 0)));
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        ::CloseHandle(mutex);
        throw EInOutError::Worded(EWOULDBLOCK, "Another program is writing " + BaseName(fileName)
                                                   + "; nothing was saved. Try again when it has finished.");
    }
    mutex_ = mutex;
}

WriterLock::~WriterLock()
{
    if (!mutex_)
        return;
    ::ReleaseMutex(mutex_);
    ::CloseHandle(mutex_);
}
