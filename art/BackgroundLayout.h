#pragma once
// Where the painted background puts the things the window's controls rely
// on: the legend of the colour codes and the strips behind the fields. The
// painter and the checks of the painted picture both read this.

#include <array>

struct ArtRect {
    int left, top, width, height;
};

// The legend of the fifteen colour codes (their order and colours are those
// of the code table, colourtext/ColourCodes.h): three rows of five.
inline constexpr int LegendCount = 15;

// One legend cell (index 0..14, row by row).
constexpr ArtRect LegendCell(int index)
{
    return ArtRect{422 + (index % 5) * 38, 30 + (index / 5) * 29, 34, 25};
}

// The seven field strips of the window, top to bottom (Name, Hit Points,
// Experience, Weapon, Strength, Gold, Death String).
inline constexpr int StripCount = 7;
constexpr ArtRect FieldStrip(int row) { return ArtRect{204, 201 + 24 * row, 394, 18}; }
