/*
 * A compile-time table feeds data-driven tests that take a pointer to one row at a time. Each row
 * keeps its expected runs and colours in fixed-size slots, and Runs() and Colours() cut these down
 * to the part in use. Characters before the first run are expected in Green, the colour of text
 * without codes.
 */
#pragma once
// Coded texts with what they decode to and how they are shown: the plain
// text, the colour runs in order, and the colour of every plain character.
// Shared by the decoding test and the display test.

#include "colourtext/ColourCodes.h"

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace codedtext {

// Red is the lowest byte and blue the third: Navy, 0x00800000, equals RGBColour(0, 0, 128).
constexpr TColour Green = 0x00008000;
constexpr TColour Navy = 0x00800000;
constexpr TColour Teal = 0x00808000;
constexpr TColour Maroon = 0x00000080;
constexpr TColour Blue = 0x00FF0000;

struct CodedTextCase {
    std::string_view tag;
    std::string_view coded;
    std::string_view plain;
    std::array<TColourRun, 3> runSlots;
    std::size_t runCount;
    std::array<TColour, 5> colourSlots;  // one for each plain character

    constexpr std::span<const TColourRun> Runs() const { return {runSlots.data(), runCount}; }
    // The length comes from plain, so "Helo" yields four of the five slots; plain may have five
    // characters at most.
    constexpr std::span<const TColour> Colours() const { return {colourSlots.data(), plain.size()}; }
};

// The size must match the rows, as a missing row would leave an empty case. In "He``llo" the
// second backtick starts a code itself and takes the l.
constexpr std::array<CodedTextCase, 16> CodedTextCases{{
    {"no codes", "Hello", "Hello", {}, 0, {Green, Green, Green, Green, Green}},
    {"code first", "`1Hello", "Hello", {{{0, Navy}}}, 1, {Navy, Navy, Navy, Navy, Navy}},
    {"code inside", "He`4llo", "Hello", {{{2, Maroon}}}, 1, {Green, Green, Maroon, Maroon, Maroon}},
    {"code at the end", "Hello`2", "Hello", {{{5, Green}}}, 1, {Green, Green, Green, Green, Green}},
    {"doubled backtick", "He``4llo", "Hello", {{{2, Maroon}}}, 1, {Green, Green, Maroon, Maroon, Maroon}},
    {"doubled backtick eats a letter", "He``llo", "Helo", {}, 0, {Green, Green, Green, Green}},
    {"unlisted letter code", "He`xllo", "Hello", {}, 0, {Green, Green, Green, Green, Green}},
    {"blank is unlisted", "A` B", "AB", {}, 0, {Green, Green}},
    {"backtick at the end", "Hello`", "Hello", {}, 0, {Green, Green, Green, Green, Green}},
    {"two backticks at the end", "Hello``", "Hello", {}, 0, {Green, Green, Green, Green, Green}},
    {"codes in a row", "`1`2`3Hi", "Hi", {{{0, Navy}, {0, Green}, {0, Teal}}}, 3, {Teal, Teal}},
    {"code per letter", "P`1Q`2R`3S", "PQRS", {{{1, Navy}, {2, Green}, {3, Teal}}}, 3, {Green, Navy, Green, Teal}},
    {"three backticks", "x```9y", "xy", {{{1, Blue}}}, 1, {Green, Blue}},
    {"unlisted then listed", "x`z`9y", "xy", {{{1, Blue}}}, 1, {Green, Blue}},
    {"only a code", "`1", "", {{{0, Navy}}}, 1, {}},
    {"only an unlisted code", "`A`", "", {}, 0, {}},
}};

} // namespace codedtext
