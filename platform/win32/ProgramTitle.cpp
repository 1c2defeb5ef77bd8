// The program's title: the base name of its executable.
#include "platform/ProgramTitle.h"

#include "platform/win32/Charset.h"

#include <windows.h>

#include <filesystem>

std::string ProgramTitle()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return BytesOfWide(std::filesystem::path(path).stem().wstring());
}
