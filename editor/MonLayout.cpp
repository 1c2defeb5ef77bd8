/*
 * Describes the editor window as data: one form specification and one table with a row per
 * control. The constructor of TMonedit hands both to LayOutForm, keeps the list of controls that
 * comes back, and only afterwards binds events and loads monsters. The rows therefore carry
 * opening texts and pictures, never roster values. Fonts, colours and looks that several rows
 * share are named once at the top, so a change there reaches each row that uses the name.
 */
#include "editor/MonLayout.h"

#include "art/ArtData.h"
#include "editor/Monedit.h"

namespace {

// The lowest byte is the red part: 0x9D is 9 * 16 + 13 = 157, with green and blue at zero.
constexpr TColour DarkRed157 = 0x0000009D;

// Rows refer to these fonts by address, so they live at namespace scope; a font local to MonLayout
// would be gone by the time the returned rows are read.
const FontSpec SansSerif11{"MS Sans Serif", 11};
const FontSpec Times19{"Times New Roman", 19};
// Repeats the size and flags of the font in MonWindow and differs only in the face. The seven
// monster fields use it, while RecNo takes SansSerif11.
const FontSpec System11{"System", 11, false, false, false, true};

// Rows with this look also give NoColour as their background, so the Background picture shows
// through behind the lettering.
constexpr Look Caption = Look::Transparent;
constexpr Look Field = Look::Flat;
// Adds Number to the look of Field, so the numeric fields stay as flat as the text fields beside
// them.
constexpr Look NumberField = Look::Flat | Look::Number;
// Stands in for a picture in the tab order: the pictures have tab -1, the proxies 1 to 6. Proxy
// rows start at left 636 or 676, beyond the client width of 620, so they lie outside the visible
// area. Each carries the accessible name of its picture; keep the two equal when one changes.
constexpr Look Proxy = Look::Flat | Look::ReadOnly | Look::ButtonProxy;
// These one-pixel lines start hidden. Each spans the width of its picture and lies at its lower
// edge: QuitandSave covers rows 94 to 122 (94 + 29 - 1) and SaveLine is at 122, while Next ends at
// row 186 and NextLine lies just below it at 187. Move a line together with its picture.
constexpr Look HighlightLine = Look::Hidden;
// The label has an empty text, so its area has to come from the row, 233 by 65, and not from any
// lettering.
constexpr Look AboutArea = Look::Transparent | Look::FixedSize | Look::HelpCursor | Look::HotArea;

}  // namespace

// Screen readers call the window by its title without the marquee's blanks
// and version, which change on every tick.
const FormSpec MonWindow{"Varnholt Monster Editor 1.02 for Windows '95", "Varnholt Monster Editor",
                         MonClientWidth, MonClientHeight, FormBorder::Single, ClBlack,
                         FontSpec{"MS Sans Serif", 11, false, false, false, true}};

// Needs a window whose control members are already constructed, since the rows name them directly;
// the constructor body of TMonedit meets this. Row order is stacking order, so Background must
// stay first or it would cover what comes before it. Tab order is separate: RecNo has 0, the
// proxies 1 to 6, and the fields 7 to 13 from top to bottom, Name at 201, Hit_Points at 225 and so
// on in steps of 24. A field inserted between two others therefore needs the later tab numbers
// moved up as well.
std::vector<LayoutRow> MonLayout(TMonedit& w)
{
    // Level grows with its text, so that levels 10 to 12 show both digits.
    // clang-format off
    return {
//       control             left top width height  font          colour      font colour  text / picture               max  look                                 tab  accessible name
        {w.Background,      {{  0,   0, 620, 428}, nullptr,     NoColour,   NoColour,    ArtPixels(ArtPicture::Background),        0, Look::Plain,                       -1, nullptr}},
        {w.MonsterName,     {{ 96, 198,   0,   0}, &Times19,    NoColour,   DarkRed157,  "Name",                        0, Caption,                           -1, nullptr}},
        {w.MonsterStrength, {{ 96, 294,   0,   0}, &Times19,    NoColour,   DarkRed157,  "Strength",                    0, Caption,                           -1, nullptr}},
        {w.MonsterGold,     {{ 96, 318,   0,   0}, &Times19,    NoColour,   DarkRed157,  "Gold",                        0, Caption,                           -1, nullptr}},
        {w.MonsterWeapon,   {{ 96, 270,   0,   0}, &Times19,    NoColour,   DarkRed157,  "Weapon",                      0, Caption,                           -1, nullptr}},
        {w.MonsterEP,       {{ 96, 246,   0,   0}, &Times19,    NoColour,   DarkRed157,  "Experience",                  0, Caption,                           -1, nullptr}},
        {w.MonsterHP,       {{ 96, 222,   0,   0}, &Times19,    NoColour,   DarkRed157,  "Hit Points",                  0, Caption,                           -1, nullptr}},
        {w.MonsterDeath,    {{ 96, 342,   0,   0}, &Times19,    NoColour,   DarkRed157,  "Death String",                0, Caption,                           -1, nullptr}},
        {w.LevelNO,         {{ 56,  24,   0,   0}, &SansSerif11, NoColour,  DarkRed157,  "Level :",                     0, Caption,                           -1, nullptr}},
        {w.Level,           {{ 89,  24,   6,  13}, &SansSerif11, ClBlack,   ClRed,       "1",                           0, Look::Plain,                       -1, nullptr}},
        {w.RecordNumber,    {{  4,   8,   0,   0}, &SansSerif11, NoColour,  DarkRed157,  "Monster Number :",            0, Caption,                           -1, nullptr}},
        {w.Quit,            {{198, 126, 201,  29}, nullptr,     NoColour,   NoColour,    ArtPixels(ArtPicture::Quit),              0, Look::Plain,                       -1, "Quit without saving"}},
        {w.QuitandSave,     {{198,  94, 201,  29}, nullptr,     NoColour,   NoColour,    ArtPixels(ArtPicture::QuitandSave),       0, Look::Plain,                       -1, "Quit & Save"}},
        {w.Next,            {{302, 158,  97,  29}, nullptr,     NoColour,   NoColour,    ArtPixels(ArtPicture::Next),              0, Look::Plain,                       -1, "Next"}},
        {w.Previous,        {{198, 158,  97,  29}, nullptr,     NoColour,   NoColour,    ArtPixels(ArtPicture::Previous),          0, Look::Plain,                       -1, "Previous"}},
        {w.DefaultMonster,  {{416, 126, 187,  29}, nullptr,     NoColour,   NoColour,    ArtPixels(ArtPicture::DefaultMonster),    0, Look::Plain,                       -1, "Restore Default (this monster)"}},
        {w.AllDefault,      {{416, 158, 187,  29}, nullptr,     NoColour,   NoColour,    ArtPixels(ArtPicture::AllDefault),        0, Look::Plain,                       -1, "Restore Default (all monsters)"}},
        {w.SaveLine,        {{198, 122, 201,   1}, nullptr,     ClNavy,     NoColour,    nullptr,                       0, HighlightLine,                     -1, nullptr}},
        {w.QuitLine,        {{198, 154, 201,   1}, nullptr,     ClNavy,     NoColour,    nullptr,                       0, HighlightLine,                     -1, nullptr}},
        {w.PreviousLine,    {{198, 187,  97,   1}, nullptr,     ClNavy,     NoColour,    nullptr,                       0, HighlightLine,                     -1, nullptr}},
        {w.NextLine,        {{302, 187,  97,   1}, nullptr,     ClNavy,     NoColour,    nullptr,                       0, HighlightLine,                     -1, nullptr}},
        {w.onedef,          {{416, 154, 187,   1}, nullptr,     ClNavy,     NoColour,    nullptr,                       0, HighlightLine,                     -1, nullptr}},
        {w.alldef,          {{416, 187, 187,   1}, nullptr,     ClNavy,     NoColour,    nullptr,                       0, HighlightLine,                     -1, nullptr}},
        {w.About,           {{392, 368, 233,  65}, nullptr,     NoColour,   NoColour,    "",                            0, AboutArea,                         -1, "About"}},
        {w.Hit_Points,      {{204, 225, 394,  18}, &System11,   ClBlack,    ClGreen,     nullptr,                      10, NumberField,                        8, "Hit Points"}},
        {w.Exp_Points,      {{204, 249, 394,  18}, &System11,   ClBlack,    ClGreen,     nullptr,                      10, NumberField,                        9, "Experience"}},
        {w.Strength,        {{204, 297, 394,  18}, &System11,   ClBlack,    ClGreen,     nullptr,                      10, NumberField,                       11, "Strength"}},
        {w.Gold,            {{204, 321, 394,  18}, &System11,   ClBlack,    ClGreen,     nullptr,                      10, NumberField,                       12, "Gold"}},
        {w.RecNo,           {{ 89,   8,  21,  13}, &SansSerif11, ClBlack,   ClRed,       "1",                           0, NumberField,                        0, "Monster Number"}},
        {w.Name,            {{204, 201, 394,  18}, &System11,   ClBlack,    ClGreen,     nullptr,                      60, Field,                              7, "Name"}},
        {w.Weapon,          {{204, 273, 394,  18}, &System11,   ClBlack,    ClGreen,     nullptr,                      60, Field,                             10, "Weapon"}},
        {w.Death,           {{204, 345, 394,  18}, &System11,   ClBlack,    ClGreen,     nullptr,                     100, Field,                             13, "Death String"}},
        {w.TabSave,         {{636, 112,  33,  19}, nullptr,     ClBlack,    NoColour,    "TabSave",                     0, Proxy,                              1, "Quit & Save"}},
        {w.Tabnosave,       {{636, 144,  33,  19}, nullptr,     ClBlack,    NoColour,    "TabSave",                     0, Proxy,                              2, "Quit without saving"}},
        {w.TabPrevious,     {{636, 176,  17,  19}, nullptr,     ClBlack,    NoColour,    "TabSave",                     0, Proxy,                              3, "Previous"}},
        {w.TabNext,         {{636, 200,  17,  19}, nullptr,     ClBlack,    NoColour,    "TabSave",                     0, Proxy,                              4, "Next"}},
        {w.TabOnemon,       {{676, 176,  37,  19}, nullptr,     ClBlack,    NoColour,    "",                            0, Proxy,                              5, "Restore Default (this monster)"}},
        {w.TabAllmon,       {{676, 200,  37,  19}, nullptr,     ClBlack,    NoColour,    "TabAllmon",                   0, Proxy,                              6, "Restore Default (all monsters)"}},
    };
    // clang-format on
}
