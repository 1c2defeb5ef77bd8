#pragma once
// The game's colour codes: a backtick followed by one code character sets the
// colour of the text after it. Decoding splits a coded text into the text that
// is shown and its colour runs; nothing here knows about widgets.

#include "platform/core/Types.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The colour of text before the first code, and of text typed into the
// coloured fields.
constexpr TColour BaseColour = 0x00008000;

// The most characters a decoded text holds: the capacity of the longest field.
constexpr std::size_t PlainCapacity = 100;

// One colour change: from plain character Start (0-based) to the end of the
// text, until a later run takes over.
struct TColourRun {
    std::uint8_t Start;
    TColour Colour;
    bool operator==(const TColourRun&) const = default;
};

struct TDecodedText {
    std::string Plain;
    std::vector<TColourRun> Runs;
};

struct TColourCode {
    char Code;
    TColour Colour;
};

// The fifteen codes, in the order of the legend on the editor's background
// (which the art generator paints from this table).
inline constexpr std::array<TColourCode, 15> ColourCodeTable{{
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

// The colour of a code character, or none for a character that is no code.
std::optional<TColour> CodeColour(char ch);

// Removes the codes from text: one run for each listed code, in order; a run
// of backticks introduces one code; unlisted codes and a code cut off by the
// end of the text vanish. The plain text stops at PlainCapacity characters.
TDecodedText DecodeColourText(std::string_view text);

// The colour of plain character index under runs.
TColour ColourAt(const std::vector<TColourRun>& runs, std::size_t index);
