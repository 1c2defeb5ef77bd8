/*
 * Describes the About box as data: one spec for the window and one row for each control of the box
 * passed in, applied by LayOutForm from the TAboutBox constructor. Rows point at the shared fonts
 * below, so those fonts live as long as the program and not just for the call. The credits' tops
 * given here are only the resting design, since TAboutBox moves the labels to its own start tops
 * when the box is shown. A changed credit top therefore has to be matched in CreditStartTops.
 */
#include "about/AboutLayout.h"

#include "about/AboutMON.h"
#include "art/ArtData.h"

namespace {

// 0x9A is 154 and sits in the lowest byte, with the bytes above it zero. The title and the version
// line share this colour.
constexpr TColour DarkRed154 = 0x0000009A;
// Must stay above the fonts and AboutWindow: objects in one source file are initialised in the
// order they are defined, and each of these reads the string.
const std::string SansSerif = "MS Sans Serif";

const FontSpec PlainFont{SansSerif, 11};
const FontSpec BoldFont{SansSerif, 11, true};
const FontSpec BoldItalicFont{SansSerif, 11, true, true};
// The flags after the size are bold, italic and underlined in that order, so italic has to be
// spelled out as false here to reach the underline.
const FontSpec BoldUnderlinedFont{SansSerif, 11, true, false, true};

// How the labels look: sized to their text and transparent, or of the row's
// size with the text centred, on black.
constexpr Look Lettering = Look::Transparent;
constexpr Look CentredLettering = Look::FixedSize | Look::Centred | Look::Transparent;
// A credit is 217 wide at left 0, the full width of the Credits panel, so centring in the label
// also centres it in the viewport.
constexpr Look CreditLine = Look::FixedSize | Look::Centred;

}  // namespace

// The frame bars meet this size exactly: the right bar ends at 330 + 4 = 334 and the bottom one at
// 193 + 4 = 197. The 340-wide bars overhang the window. OKtab, at left 400, lies outside it, so it
// takes keys without being seen.
const FormSpec AboutWindow{"About", nullptr, 334, 197, FormBorder::None, ClBlack, FontSpec{SansSerif, 11}};

// Credits sit in the Credits panel, in its coordinates.
std::vector<LayoutRow> AboutLayout(TAboutBox& b)
{
    // clang-format off
    return {
//       control          left top width height  font                 colour    font colour  text / picture                           max look              tab  accessible name
        {b.Right,      {{330, -21,   4, 218}, nullptr,             NoColour, NoColour,   ArtPixels(ArtPicture::AboutRight),                  0, Look::Plain,      -1, nullptr}},
        {b.Left,       {{  0,   0,   4, 218}, nullptr,             NoColour, NoColour,   ArtPixels(ArtPicture::AboutLeft),                   0, Look::Plain,      -1, nullptr}},
        {b.Angel,      {{234,   9,  89, 182}, nullptr,             NoColour, NoColour,   ArtPixels(ArtPicture::Angel),                       0, Look::Plain,      -1, nullptr}},
        {b.VARN,       {{  8,   8, 238,  13}, &BoldFont,           ClBlack,  DarkRed154, "Varnholt Monster Editor",               0, Lettering,        -1, nullptr}},
        {b.Version,    {{  8,  24, 207,  13}, &BoldFont,           ClBlack,  DarkRed154, "Version 1.02 for Windows 95 && NT 4",   0, Lettering,        -1, nullptr}},
        {b.MakerLabel, {{  2, 176, 145,  13}, &BoldItalicFont,     ClBlack,  ClNavy,     "Orrery && Ashdale Works",               0, CentredLettering, -1, nullptr}},
        {b.Copywrite,  {{  8, 162,  85,  13}, &PlainFont,          ClBlack,  ClGreen,    "Free to share.",                        0, Lettering,        -1, nullptr}},
        // The plaque reads OK; its proxy is the same button at the keyboard.
        {b.OK,         {{151, 164,  66,  22}, nullptr,             NoColour, NoColour,   ArtPixels(ArtPicture::OK),                          0, Look::Plain,      -1, "OK"}},
        {b.Top,        {{  0,   0, 340,   4}, nullptr,             NoColour, NoColour,   ArtPixels(ArtPicture::AboutTop),                    0, Look::Plain,      -1, nullptr}},
        {b.Bottom,     {{  0, 193, 340,   4}, nullptr,             NoColour, NoColour,   ArtPixels(ArtPicture::AboutBottom),                 0, Look::Plain,      -1, nullptr}},
        {b.Credits,    {{  8,  40, 217, 121}, nullptr,             ClBlack,  NoColour,   nullptr,                                 0, Look::Plain,      -1, nullptr}},
        {b.cr1,        {{  0,   0, 217,  13}, &BoldUnderlinedFont, ClBlack,  ClBlue,     "Programmer",                            0, CreditLine,       -1, nullptr}},
        {b.cr2,        {{  0,  16, 217,  13}, &BoldItalicFont,     ClBlack,  ClBlue,     "Tamsin Orrery",                         0, CreditLine,       -1, nullptr}},
        {b.cr4,        {{  0,  48, 217,  13}, &BoldUnderlinedFont, ClBlack,  ClBlue,     "Artist",                                0, CreditLine,       -1, nullptr}},
        {b.cr5,        {{  0,  64, 217,  13}, &BoldItalicFont,     ClBlack,  ClBlue,     "Corvin Ashdale",                        0, CreditLine,       -1, nullptr}},
        {b.cr7,        {{  0,  96, 217,  13}, &BoldUnderlinedFont, ClBlack,  ClBlue,     "Special Thanks",                        0, CreditLine,       -1, nullptr}},
        {b.cr8,        {{  0, 112, 217,  13}, &BoldItalicFont,     ClBlack,  ClBlue,     "To the maker of Varnholt",              0, CreditLine,       -1, nullptr}},
        {b.OKtab,      {{400,  88, 121,  21}, nullptr,             NoColour, NoColour,   nullptr,                                 0, Look::ButtonProxy,  0, "OK"}},
    };
    // clang-format on
}
