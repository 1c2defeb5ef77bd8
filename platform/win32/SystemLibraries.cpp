// Where the program takes its code from. Windows resolves a static import of
// a library that is not one of its KnownDLLs (comctl32, msimg32) from the
// program's own folder first, and LoadLibrary with a bare name searches it
// and the current folder: both are the game's folder, where anyone who may
// write there could put a library of that name. So:
//   - comctl32 and msimg32 are delay-loaded (CMakeLists.txt), and the
//     delay-load hook below loads each from the system's folder by its full
//     path, on every Windows version;
//   - every library the program loads itself comes through
//     LoadSystemLibrary, by its full path;
//   - before main, the default search of the process is cut down to the
//     system's folder (SetDefaultDllDirectories, Windows 8, and 7 with
//     KB2533623, found at run time), else at least the current folder is
//     taken out of it (SetDllDirectoryW(L"")), for whatever the system's own
//     libraries load later.
#include "platform/win32/SystemLibraries.h"

#include <delayimp.h>

#include <string>

HMODULE LoadSystemLibrary(const wchar_t* name)
{
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return nullptr;
    std::wstring path(folder, length);
    path += L'\\';
    path += name;
    // The library's own imports are looked for beside it, in the system's
    // folder, before anywhere else.
    return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

namespace {

FARPROC WINAPI loadDelayedFromSystem(unsigned notification, PDelayLoadInfo info)
{
    if (notification != dliNotePreLoadLibrary || !info || !info->szDll)
        return nullptr;
    std::wstring name;
    for (const char* c = info->szDll; *c; ++c)
        name += wchar_t(static_cast<unsigned char>(*c));
    return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(LoadSystemLibrary(name.c_str())));
}

__attribute__((constructor)) void searchSystemFolderOnly()
{
    using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
    const auto setDefaultDllDirectories = reinterpret_cast<SetDefaultDllDirectoriesFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
    if (!setDefaultDllDirectories || !setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32))
        SetDllDirectoryW(L"");
}

} // namespace

// The delay-load helper asks this hook before it loads a library.
// (delayimp.h declares it with C linkage.)
PfnDliHook __pfnDliNotifyHook2 = loadDelayedFromSystem;
