#pragma once
// Code comes from the system's folder only, never from the folder the
// program lies in or is started in (a game's folder, which others may
// write to). See SystemLibraries.cpp.

#include <windows.h>

// The system library of this name (L"riched20.dll"), loaded from the
// system's folder by its full path; null when it cannot be loaded.
HMODULE LoadSystemLibrary(const wchar_t* name);
