/*
 * Both directions go one character at a time through the code page's own lookups, so a text keeps
 * its length, and each string reserves its full size first.
 */
#include "platform/win32/Charset.h"

#include "platform/core/Charset.h"

std::wstring WideOfBytes(std::string_view bytes)
{
    std::wstring text;
    text.reserve(bytes.size());
    for (char byte : bytes)
        text.push_back(wchar_t(CodePointOfByte(static_cast<unsigned char>(byte))));
    return text;
}

std::string BytesOfWide(std::wstring_view text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (wchar_t ch : text) {
        const int byte = ByteOfCodePoint(char32_t(ch));
        bytes.push_back(byte < 0 ? '?' : static_cast<char>(byte));
    }
    return bytes;
}
