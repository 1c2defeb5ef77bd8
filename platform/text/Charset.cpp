/*
 * Converts between code page bytes and UTF-16 characters, one unit at a time. CharOfByte and
 * ByteOfChar hold the mapping and share one table; the string functions apply them in order and
 * skip what has no byte, so a result can be shorter than its source.
 */
#include "platform/text/Charset.h"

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

QChar CharOfByte(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return QChar(HighControls[byte - 0x80]);
    return QChar(byte);
}

int ByteOfChar(QChar ch)
{
    const char16_t code = ch.unicode();
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF))
        return code;
    // The index gives the byte: U+2122 stands at 25, so 0x80 + 25 = 0x99. U+0080 is not in the
    // table and gives -1, while U+0081 finds itself at index 1.
    for (std::size_t i = 0; i < HighControls.size(); ++i) {
        if (HighControls[i] == code)
            return int(0x80 + i);
    }
    return -1;
}

bool IsCodePageChar(QChar ch)
{
    return ByteOfChar(ch) >= 0;
}

QString TextOfBytes(std::string_view bytes)
{
    QString text;
    text.reserve(qsizetype(bytes.size()));
    // The cast matters where char is signed: 0xE9 would otherwise be negative.
    for (char byte : bytes)
        text.append(CharOfByte(static_cast<unsigned char>(byte)));
    return text;
}

std::string BytesOfText(const QString& text)
{
    std::string bytes;
    bytes.reserve(std::size_t(text.size()));
    // Both halves of a surrogate pair lack a byte, so such a character vanishes whole.
    for (QChar ch : text) {
        const int byte = ByteOfChar(ch);
        if (byte >= 0)
            bytes.push_back(static_cast<char>(byte));
    }
    return bytes;
}

QString CodePageOnly(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    for (QChar ch : text) {
        if (IsCodePageChar(ch))
            kept.append(ch);
    }
    return kept;
}
