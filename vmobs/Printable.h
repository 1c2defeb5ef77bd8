#pragma once
// Monster texts made safe to print: a control character in a monster file
// (an escape, a line break) must not reach the terminal as itself.

#include <QString>

// The text with every control character written as \xNN.
QString Printable(const QString& text);
// The text in double quotes, with quotes and backslashes escaped by a
// backslash and control characters written as \xNN.
QString Quoted(const QString& text);
