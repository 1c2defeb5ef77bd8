#pragma once
// The game's colour codes: a backtick followed by one code character sets the
// colour of the text after it. Decoding splits a coded text into the text that
// is shown and its colour runs; nothing here knows about widgets. The code
// table gives each colour on the screen and on a terminal.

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

struct DecodedText {
    std::string plain;
    std::vector<TColourRun> runs;
};

struct ColourCode {
    char code;
    TColour Colour;
    int terminalColour;  // the same colour on a terminal: its SGR foreground code
};

// The fifteen codes, in the order of the legend on the editor's background
// (which the art generator paints from this table). The game's colours are
// those of the 16-colour palette, so each has its terminal colour.
inline constexpr std::array<ColourCode, 15> ColourCodeTable{{
    {'1', 0x00800000, 34}, // navy
    {'2', 0x00008000, 32}, // green
    {'3', 0x00808000, 36}, // teal
    {'4', 0x00000080, 31}, // maroon
    {'5', 0x00800080, 35}, // purple
    {'6', 0x00008080, 33}, // olive
    {'7', 0x00C0C0C0, 37}, // silver
    {'8', 0x00808080, 90}, // grey
    {'9', 0x00FF0000, 94}, // blue
    {'0', 0x0000FF00, 92}, // lime
    {'!', 0x00FFFF00, 96}, // aqua
    {'@', 0x000000FF, 91}, // red
    {'#', 0x00FF00FF, 95}, // fuchsia
    {'$', 0x0000FFFF, 93}, // yellow
    {'%', 0x00FFFFFF, 97}, // white
}};

// The colour of a code character, or none for a character that is no code.
std::optional<TColour> CodeColour(char ch);

// Removes the codes from text: one run for each listed code, in order; a run
// of backticks introduces one code; unlisted codes and a code cut off by the
// end of the text vanish. The plain text stops at PlainCapacity characters.
DecodedText DecodeColourText(std::string_view text);

// The colour of plain character index under runs.
TColour ColourAt(const std::vector<TColourRun>& runs, std::size_t index);
