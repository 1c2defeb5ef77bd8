// The character set's table: every byte maps to one character and back, the
// characters Windows-1252 gives its bytes, none for a character outside it;
// the UTF-8 of every byte reads back, and UTF-8 is read strictly. (The Qt
// side's texts over the same table: tests/platform/tst_charset.cpp.)

#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include "platform/core/Charset.h"

#include "tests/core/Doctest.h"

#include <set>
#include <string>

TEST_CASE("every byte has a character of its own and comes back from it")
{
    std::set<char32_t> used;
    for (int b = 0; b < 256; ++b) {
        CAPTURE(b);
        const char32_t code = CodePointOfByte(static_cast<unsigned char>(b));
        CHECK(ByteOfCodePoint(code) == b);
        used.insert(code);
    }
    CHECK(used.size() == 256);
}

TEST_CASE("the characters of Windows-1252, its five undefined bytes as themselves")
{
    const struct {
        const char* tag;
        int byte;
        char32_t unicode;
    } rows[] = {
        {"backtick", 0x60, 0x60},
        {"euro", 0x80, 0x20AC},
        {"undefined 81", 0x81, 0x81},
        {"undefined 8D", 0x8D, 0x8D},
        {"undefined 8F", 0x8F, 0x8F},
        {"undefined 90", 0x90, 0x90},
        {"undefined 9D", 0x9D, 0x9D},
        {"left double quote", 0x93, 0x201C},
        {"y diaeresis 9F", 0x9F, 0x178},
        {"no-break space", 0xA0, 0xA0},
        {"y diaeresis FF", 0xFF, 0xFF},
    };
    for (const auto& row : rows) {
        CAPTURE(row.tag);
        CHECK(CodePointOfByte(static_cast<unsigned char>(row.byte)) == row.unicode);
    }
}

TEST_CASE("a character outside the code page has no byte")
{
    CHECK(ByteOfCodePoint(0x3A9) == -1);
    // U+0080 is no byte's character: byte 0x80 is the euro sign.
    CHECK(ByteOfCodePoint(0x80) == -1);
    CHECK(ByteOfCodePoint(0x20AC) == 0x80);
}

TEST_CASE("the UTF-8 of every byte decodes back to it")
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    const std::string utf8 = Utf8OfBytes(all);
    std::u32string codes;
    REQUIRE(DecodeUtf8(utf8, codes));
    std::string back;
    for (char32_t code : codes)
        back.push_back(static_cast<char>(ByteOfCodePoint(code)));
    CHECK(back == all);
}

TEST_CASE("UTF-8 is read strictly")
{
    const struct {
        const char* tag;
        const char* bytes;
        bool valid;
    } rows[] = {
        {"ASCII", "abc", true},
        {"four bytes", "\xF0\x9F\x90\x89", true},
        {"Windows-1252 byte", "W\xF6lf", false},
        {"overlong slash", "\xC0\xAF", false},
        {"overlong three bytes", "\xE0\x80\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"cut short", "\xE2\x82", false},
        {"lone continuation", "\x80", false},
    };
    for (const auto& row : rows) {
        CAPTURE(row.tag);
        std::u32string codes;
        CHECK(DecodeUtf8(row.bytes, codes) == row.valid);
    }
}
