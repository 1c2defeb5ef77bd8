/*
 * Converts text between single Windows-1252 bytes, code points and UTF-8. One table covers bytes
 * 0x80 to 0x9F and is read by index in one direction and searched in the other; outside it a byte
 * and its code point are the same number. Utf8OfBytes chains the byte lookup into AppendUtf8,
 * while DecodeUtf8 checks its input strictly and stops at the first bad sequence.
 */
#include "platform/core/Charset.h"

#include <array>

namespace {

// 0x80..0x9F; the rest of the code page equals Latin-1.
constexpr std::array<char16_t, 32> HighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

char32_t CodePointOfByte(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return HighControls[byte - 0x80];
    return byte;
}

int ByteOfCodePoint(char32_t code)
{
    // U+0080 to U+009F must go through the table: U+0081 is found there and gives 0x81, but U+0080
    // gives -1, since byte 0x80 stands for U+20AC.
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF))
        return int(code);
    for (std::size_t i = 0; i < HighControls.size(); ++i) {
        if (HighControls[i] == code)
            return int(0x80 + i);
    }
    return -1;
}

void AppendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        // U+20AC becomes E2 82 AC: the top 4 bits go into the lead byte, then 6 bits into each
        // following byte.
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

std::string Utf8OfBytes(std::string_view bytes)
{
    std::string out;
    // A lower bound only: bytes from 0x80 up take two or three bytes of UTF-8.
    out.reserve(bytes.size());
    for (char byte : bytes)
        AppendUtf8(out, CodePointOfByte(static_cast<unsigned char>(byte)));
    return out;
}

bool DecodeUtf8(std::string_view utf8, std::u32string& codes)
{
    codes.clear();
    codes.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        int extra;
        char32_t code, least;
        if (lead < 0x80) {
            codes.push_back(lead);
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1, code = lead & 0x1F, least = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2, code = lead & 0x0F, least = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3, code = lead & 0x07, least = 0x10000;
        } else {
            return false;
        }
        // i + extra is the index of the sequence's last byte; a sequence cut off by the end fails
        // here, before the loop would read past it.
        if (i + std::size_t(extra) >= utf8.size())
            return false;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + std::size_t(k)]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        // The lead byte alone does not rule these out: E0 80 80 decodes to 0, below its least of
        // 0x800, and F4 90 80 80 to 0x110000.
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        codes.push_back(code);
        i += std::size_t(extra) + 1;
    }
    return true;
}
