/*
 * Converts between Qt text and code page bytes one character at a time, resting on the two lookups
 * of platform/core/Charset.h.
 */
#include "platform/qt/Charset.h"

#include "platform/core/Charset.h"

QChar CharOfByte(unsigned char byte)
{
    return QChar(char16_t(CodePointOfByte(byte)));
}

int ByteOfChar(QChar ch)
{
    // This is a single UTF-16 unit, so a character beyond U+FFFF arrives as two surrogates, each
    // looked up by itself.
    return ByteOfCodePoint(ch.unicode());
}

bool IsCodePageChar(QChar ch)
{
    return ByteOfChar(ch) >= 0;
}

QString TextOfBytes(std::string_view bytes)
{
    QString text;
    text.reserve(qsizetype(bytes.size()));
    for (char byte : bytes)
        text.append(CharOfByte(static_cast<unsigned char>(byte)));
    return text;
}

std::string BytesOfText(const QString& text)
{
    std::string bytes;
    // Dropped characters make the result shorter than this, so positions in it need not match
    // positions in text.
    bytes.reserve(std::size_t(text.size()));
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
