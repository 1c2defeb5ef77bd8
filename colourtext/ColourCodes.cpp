/*
 * Decoding makes one forward pass that gathers plain characters and colour runs, and ColourAt
 * resolves an index against those runs afterwards.
 */
#include "colourtext/ColourCodes.h"

namespace {

constexpr char Backtick = '`';

} // namespace

std::optional<TColour> CodeColour(char ch)
{
    for (const ColourCode& entry : ColourCodeTable)
        if (entry.code == ch)
            return entry.Colour;
    return std::nullopt;
}

DecodedText DecodeColourText(std::string_view text)
{
    DecodedText decoded;
    std::size_t p = 0;
    while (p < text.size()) {
        if (text[p] != Backtick) {
            if (decoded.plain.size() == PlainCapacity)
                break;
            decoded.plain += text[p++];
            continue;
        }
        while (p < text.size() && text[p] == Backtick)
            ++p;
        if (p == text.size())
            break;
        // The run starts at the next plain character: "a`1b" gives "ab" and a run at 1.
        if (const auto colour = CodeColour(text[p]))
            decoded.runs.push_back({std::uint8_t(decoded.plain.size()), *colour});
        ++p;
    }
    return decoded;
}

TColour ColourAt(const std::vector<TColourRun>& runs, std::size_t index)
{
    TColour colour = BaseColour;
    // The last match wins, so runs must stay in text order: "`1`2x" has two runs at 0 and shows
    // green.
    for (const TColourRun& run : runs)
        if (run.Start <= index)
            colour = run.Colour;
    return colour;
}
