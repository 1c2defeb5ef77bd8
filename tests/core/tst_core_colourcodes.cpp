// Decoding of coded texts: the code table, every coded text of the shared
// table (tests/colourtext/CodedTextCases.h, which the coloured display's
// test shows as well), and texts at and past the plain capacity.

#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include "tests/colourtext/CodedTextCases.h"

#include "colourtext/ColourCodes.h"

#include "tests/core/Doctest.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

TEST_CASE("every coded text of the table decodes to its plain text, runs and colours")
{
    for (const auto& row : codedtext::CodedTextCases) {
        CAPTURE(row.tag);
        const DecodedText decoded = DecodeColourText(row.coded);
        CHECK(decoded.plain == std::string(row.plain));
        CHECK(std::ranges::equal(decoded.runs, row.Runs()));
        for (std::size_t k = 0; k < row.plain.size(); ++k) {
            CAPTURE(k);
            CHECK(ColourAt(decoded.runs, k) == row.Colours()[k]);
        }
    }
}

// Each byte in the code position: the fifteen listed codes give their colour
// and a run, every other byte gives none and vanishes with its backtick.
TEST_CASE("every byte as a code: the fifteen listed ones colour, the rest vanish")
{
    const std::map<char, TColour> listed{
        {'1', RGBColour(0, 0, 128)},     {'2', RGBColour(0, 128, 0)},   {'3', RGBColour(0, 128, 128)},
        {'4', RGBColour(128, 0, 0)},     {'5', RGBColour(128, 0, 128)}, {'6', RGBColour(128, 128, 0)},
        {'7', RGBColour(192, 192, 192)}, {'8', RGBColour(128, 128, 128)}, {'9', RGBColour(0, 0, 255)},
        {'0', RGBColour(0, 255, 0)},     {'!', RGBColour(0, 255, 255)}, {'@', RGBColour(255, 0, 0)},
        {'#', RGBColour(255, 0, 255)},   {'$', RGBColour(255, 255, 0)}, {'%', RGBColour(255, 255, 255)},
    };
    CHECK(BaseColour == listed.at('2'));
    for (int byte = 0; byte < 256; ++byte) {
        CAPTURE(byte);
        const char ch = char(byte);
        const std::string coded = std::string("a`") + ch + "b";
        const DecodedText decoded = DecodeColourText(coded);
        const auto found = listed.find(ch);
        if (found != listed.end()) {
            CHECK(CodeColour(ch) == std::optional<TColour>(found->second));
            CHECK(decoded.plain == "ab");
            CHECK((decoded.runs == std::vector<TColourRun>{{1, found->second}}));
        } else {
            CHECK_FALSE(CodeColour(ch).has_value());
            // After "``" the b is the code character, so only the a is left.
            CHECK(decoded.plain == std::string(ch == '`' ? "a" : "ab"));
            CHECK(decoded.runs.empty());
        }
    }
}

TEST_CASE("a full text without codes decodes whole")
{
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += char('A' + i % 26);
    const DecodedText decoded = DecodeColourText(text);
    CHECK(decoded.plain == text);
    CHECK(decoded.runs.empty());
}

// Only a length byte above a field's capacity gives such a text: the plain
// text keeps its first 100 characters and no run starts past them.
TEST_CASE("the plain text stops at the capacity, and so do the runs")
{
    std::string coded = "`1";
    std::string plain;
    for (int i = 0; i < 120; ++i) {
        coded += "ab`2";
        plain += "ab";
    }
    const DecodedText decoded = DecodeColourText(coded);
    CHECK(decoded.plain == plain.substr(0, 100));
    CHECK(decoded.runs.size() == std::size_t(51));
    CHECK((decoded.runs.front() == TColourRun{0, RGBColour(0, 0, 128)}));
    CHECK(int(decoded.runs.back().Start) == 100);
}
