#pragma once
// The program's texts are single bytes of the Windows-1252 code page, the one
// the game's files are written in. Each of the 256 bytes maps to exactly one
// Unicode character and back to the same byte; the five bytes that the code
// page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control
// characters of the same number. This is the one table; the window layer and
// vmobs both convert through it.

#include <string>
#include <string_view>

char32_t CodePointOfByte(unsigned char byte);
// The byte of a character, or -1 when the code page has none.
int ByteOfCodePoint(char32_t code);

// Windows-1252 bytes as UTF-8.
std::string Utf8OfBytes(std::string_view bytes);
void AppendUtf8(std::string& out, char32_t code);

// Strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF):
// false when the bytes are not valid, codes then holding what came before.
bool DecodeUtf8(std::string_view utf8, std::u32string& codes);
