#include "colourtext/ColourCodes.h"

#include <array>

namespace {

constexpr char Backtick = '`';

struct CodeEntry {
    char Code;
    TColour Colour;
};

// In the order of the legend on the editor's background.
constexpr std::array<CodeEntry, 15> CodeTable{{
    {'1', 0x00800000}, // navy
    {'2', 0x00008000}, // green
    {'3', 0x00808000}, // teal
    {'4', 0x00000080}, // maroon
    {'5', 0x00800080}, // purple
    {'6', 0x00008080}, // olive
    {'7', 0x00C0C0C0}, // silver
    {'8', 0x00808080}, // grey
    {'9', 0x00FF0000}, // blue
    {'0', 0x0000FF00}, // lime
    {'!', 0x00FFFF00}, // aqua
    {'@', 0x000000FF}, // red
    {'#', 0x00FF00FF}, // fuchsia
    {'$', 0x0000FFFF}, // yellow
    {'%', 0x00FFFFFF}, // white
}};

} // namespace

std::optional<TColour> CodeColour(char ch)
{
    for (const CodeEntry& entry : CodeTable)
        if (entry.Code == ch)
            return entry.Colour;
    return std::nullopt;
}

TDecodedText DecodeColourText(std::string_view text)
{
    TDecodedText decoded;
    std::size_t p = 0;
    while (p < text.size()) {
        if (text[p] != Backtick) {
            if (decoded.Plain.size() == PlainCapacity)
                break;
            decoded.Plain += text[p++];
            continue;
        }
        while (p < text.size() && text[p] == Backtick)
            ++p;
        if (p == text.size())
            break;
        if (const auto colour = CodeColour(text[p]))
            decoded.Runs.push_back({std::uint8_t(decoded.Plain.size()), *colour});
        ++p;
    }
    return decoded;
}

TColour ColourAt(const std::vector<TColourRun>& runs, std::size_t index)
{
    TColour colour = BaseColour;
    for (const TColourRun& run : runs)
        if (run.Start <= index)
            colour = run.Colour;
    return colour;
}
