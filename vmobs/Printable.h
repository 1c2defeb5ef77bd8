#pragma once
// Monster texts made safe to print: a control character in a monster file
// (an escape, a line break) must not reach the terminal as itself.

#include <string>
#include <string_view>

// The UTF-8 text with every control character written as \xNN (and, should
// the text not be valid UTF-8, every byte above 0x7F as well).
std::string Printable(std::string_view utf8);
// The text in double quotes, with quotes and backslashes escaped by a
// backslash and control characters written as \xNN.
std::string Quoted(std::string_view utf8);
