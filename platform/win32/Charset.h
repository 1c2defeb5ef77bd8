#pragma once
// The Windows-1252 code page of the program's texts (platform/core/Charset.h)
// as the UTF-16 strings that Windows takes.

#include <string>
#include <string_view>

// Windows-1252 bytes as UTF-16 and back (a character without a byte of the
// code page becomes '?').
std::wstring WideOfBytes(std::string_view bytes);
std::string BytesOfWide(std::wstring_view text);
