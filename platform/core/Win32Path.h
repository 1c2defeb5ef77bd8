#pragma once
// Windows only: the program's names are UTF-8 (vmobs takes its arguments
// from the wide command line and turns them into UTF-8, and the monster
// file's own name is ASCII), so every name that reaches a Windows call goes
// through MultiByteToWideChar with CP_UTF8 rather than the ANSI code page,
// which could not hold every name that a folder may have.

#include <string>

// The UTF-16 form of a UTF-8 name. Raises EInOutError for bytes that are no
// UTF-8 (Windows' ERROR_NO_UNICODE_TRANSLATION).
std::wstring Widened(const std::string& utf8);
// The UTF-8 form of a UTF-16 text (unpaired surrogates become U+FFFD).
std::string Narrowed(const std::wstring& utf16);
