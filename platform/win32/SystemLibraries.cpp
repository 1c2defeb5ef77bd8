// Where the program takes its code from. Windows resolves a static import of
// a library that is not one of its KnownDLLs from the program's own folder
// first, and LoadLibrary with a bare name searches it and the current
// folder: both are the game's folder, where anyone who may write there could
// put a library of that name. So:
//   - the program imports KnownDLLs only (platform/win32/CMakeLists.txt);
//   - every other library (comctl32, riched20) comes through
//     LoadSystemLibrary, from the system's folder by its full path;
//   - before main, the default search of the process is cut down to the
//     system's folder (SetDefaultDllDirectories: Windows 8, and 7 with
//     KB2533623, found at run time), else at least the current folder is
//     taken out of it (SetDllDirectoryW(L"")), for whatever the system's own
//     libraries load later.
#include "platform/win32/SystemLibraries.h"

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

__attribute__((constructor)) void SearchSystemFolderOnly()
{
    using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
    const auto setDefaultDllDirectories = reinterpret_cast<SetDefaultDllDirectoriesFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
    if (!setDefaultDllDirectories || !setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32))
        SetDllDirectoryW(L"");
}

} // namespace
