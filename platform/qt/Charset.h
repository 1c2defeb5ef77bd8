#pragma once
// The Windows-1252 code page of the program's texts (platform/core/Charset.h)
// as the Qt side's QString and QChar. A character outside the code page
// maps to no byte and is dropped.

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
