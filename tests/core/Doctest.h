#pragma once
// doctest for the toolkit-free suite, with C strings shown as text: a
// table's row names are const char*, which doctest itself prints in
// CAPTURE and in a failed comparison as an address.

#include <doctest/doctest.h>

namespace doctest {
template <>
struct StringMaker<const char*> {
    static String convert(const char* text) { return text ? String(text) : String("(null)"); }
};
template <>
struct StringMaker<char*> {
    static String convert(const char* text) { return StringMaker<const char*>::convert(text); }
};
} // namespace doctest
