#pragma once
// The program's texts are single bytes of the Windows-1252 code page, the one
// the game's files are written in. Each of the 256 bytes maps to exactly one
// character for display and back to the same byte; the five bytes that the
// code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control
// characters of the same number. A character outside the code page maps to no
// byte and is dropped.

#include <QChar>
#include <QString>

#include <string>
#include <string_view>

QChar CharOfByte(unsigned char byte);
// The byte of a character, or -1 when the code page has none.
int ByteOfChar(QChar ch);
bool IsCodePageChar(QChar ch);

QString TextOfBytes(std::string_view bytes);
// Characters outside the code page are dropped.
std::string BytesOfText(const QString& text);
// The same text without the characters that the code page lacks.
QString CodePageOnly(const QString& text);
