#include "editor/MonLayout.h"

#include <array>

namespace {

constexpr TColour DarkRed157 = 0x0000009D;

const FontSpec SansSerif11{"MS Sans Serif", 11};
const FontSpec Times19{"Times New Roman", 19};
const FontSpec System11{"System", 11, false, false, false, true};

using enum ControlKind;
constexpr unsigned Caption = Transparent;
constexpr unsigned Field = Flat;
constexpr unsigned Proxy = Flat | ReadOnly | ButtonProxy;
constexpr unsigned HighlightLine = Hidden;

// Level grows with its text, so that levels 10 to 12 show both digits.
// clang-format off
const std::array<ControlSpec, 38> Layout{{
//  kind      name               left top width height  font         colour      font colour  text / picture               max  look                              tab  accessible name
    {Picture,  "Background",      {  0,   0, 620, 428}, nullptr,     NoColour,   NoColour,    ":/art/background.pixels",     0, Plain,                             -1, nullptr},
    {Label,    "MonsterName",     { 96, 198,   0,   0}, &Times19,    NoColour,   DarkRed157,  "Name",                        0, Caption,                           -1, nullptr},
    {Label,    "MonsterStrength", { 96, 294,   0,   0}, &Times19,    NoColour,   DarkRed157,  "Strength",                    0, Caption,                           -1, nullptr},
    {Label,    "MonsterGold",     { 96, 318,   0,   0}, &Times19,    NoColour,   DarkRed157,  "Gold",                        0, Caption,                           -1, nullptr},
    {Label,    "MonsterWeapon",   { 96, 270,   0,   0}, &Times19,    NoColour,   DarkRed157,  "Weapon",                      0, Caption,                           -1, nullptr},
    {Label,    "MonsterEP",       { 96, 246,   0,   0}, &Times19,    NoColour,   DarkRed157,  "Experience",                  0, Caption,                           -1, nullptr},
    {Label,    "MonsterHP",       { 96, 222,   0,   0}, &Times19,    NoColour,   DarkRed157,  "Hit Points",                  0, Caption,                           -1, nullptr},
    {Label,    "MonsterDeath",    { 96, 342,   0,   0}, &Times19,    NoColour,   DarkRed157,  "Death String",                0, Caption,                           -1, nullptr},
    {Label,    "LevelNO",         { 56,  24,   0,   0}, &SansSerif11, NoColour,  DarkRed157,  "Level :",                     0, Caption,                           -1, nullptr},
    {Label,    "Level",           { 89,  24,   6,  13}, &SansSerif11, clBlack,   clRed,       "1",                           0, Plain,                             -1, nullptr},
    {Label,    "RecordNumber",    {  4,   8,   0,   0}, &SansSerif11, NoColour,  DarkRed157,  "Monster Number :",            0, Caption,                           -1, nullptr},
    {Picture,  "Quit",            {198, 126, 201,  29}, nullptr,     NoColour,   NoColour,    ":/art/quit.pixels",           0, Plain,                             -1, "Quit without saving"},
    {Picture,  "QuitandSave",     {198,  94, 201,  29}, nullptr,     NoColour,   NoColour,    ":/art/quitandsave.pixels",    0, Plain,                             -1, "Quit & Save"},
    {Picture,  "Next",            {302, 158,  97,  29}, nullptr,     NoColour,   NoColour,    ":/art/next.pixels",           0, Plain,                             -1, "Next"},
    {Picture,  "Previous",        {198, 158,  97,  29}, nullptr,     NoColour,   NoColour,    ":/art/previous.pixels",       0, Plain,                             -1, "Previous"},
    {Picture,  "DefaultMonster",  {416, 126, 187,  29}, nullptr,     NoColour,   NoColour,    ":/art/defaultmonster.pixels", 0, Plain,                             -1, "Restore Default (this monster)"},
    {Picture,  "AllDefault",      {416, 158, 187,  29}, nullptr,     NoColour,   NoColour,    ":/art/alldefault.pixels",     0, Plain,                             -1, "Restore Default (all monsters)"},
    {Line,     "SaveLine",        {198, 122, 201,   1}, nullptr,     clNavy,     NoColour,    nullptr,                       0, HighlightLine,                     -1, nullptr},
    {Line,     "QuitLine",        {198, 154, 201,   1}, nullptr,     clNavy,     NoColour,    nullptr,                       0, HighlightLine,                     -1, nullptr},
    {Line,     "PreviousLine",    {198, 187,  97,   1}, nullptr,     clNavy,     NoColour,    nullptr,                       0, HighlightLine,                     -1, nullptr},
    {Line,     "NextLine",        {302, 187,  97,   1}, nullptr,     clNavy,     NoColour,    nullptr,                       0, HighlightLine,                     -1, nullptr},
    {Line,     "onedef",          {416, 154, 187,   1}, nullptr,     clNavy,     NoColour,    nullptr,                       0, HighlightLine,                     -1, nullptr},
    {Line,     "alldef",          {416, 187, 187,   1}, nullptr,     clNavy,     NoColour,    nullptr,                       0, HighlightLine,                     -1, nullptr},
    {Label,    "About",           {392, 368, 233,  65}, nullptr,     NoColour,   NoColour,    "",                            0, Transparent | FixedSize | HelpCursor, -1, "About"},
    {Edit,     "Hit_Points",      {204, 225, 394,  18}, &System11,   clBlack,    clGreen,     nullptr,                      10, Field,                              8, "Hit Points"},
    {Edit,     "Exp_Points",      {204, 249, 394,  18}, &System11,   clBlack,    clGreen,     nullptr,                      10, Field,                              9, "Experience"},
    {Edit,     "Strength",        {204, 297, 394,  18}, &System11,   clBlack,    clGreen,     nullptr,                      10, Field,                             11, "Strength"},
    {Edit,     "Gold",            {204, 321, 394,  18}, &System11,   clBlack,    clGreen,     nullptr,                      10, Field,                             12, "Gold"},
    {Edit,     "RecNo",           { 89,   8,  21,  13}, &SansSerif11, clBlack,   clRed,       "1",                           0, Field,                              0, "Monster Number"},
    {RichEdit, "Name",            {204, 201, 394,  18}, &System11,   clBlack,    clGreen,     nullptr,                      60, Field,                              7, "Name"},
    {RichEdit, "Weapon",          {204, 273, 394,  18}, &System11,   clBlack,    clGreen,     nullptr,                      60, Field,                             10, "Weapon"},
    {RichEdit, "Death",           {204, 345, 394,  18}, &System11,   clBlack,    clGreen,     nullptr,                     100, Field,                             13, "Death String"},
    {Edit,     "TabSave",         {636, 112,  33,  19}, nullptr,     clBlack,    NoColour,    "TabSave",                     0, Proxy,                              1, "Quit & Save"},
    {Edit,     "Tabnosave",       {636, 144,  33,  19}, nullptr,     clBlack,    NoColour,    "TabSave",                     0, Proxy,                              2, "Quit without saving"},
    {Edit,     "TabPrevious",     {636, 176,  17,  19}, nullptr,     clBlack,    NoColour,    "TabSave",                     0, Proxy,                              3, "Previous"},
    {Edit,     "TabNext",         {636, 200,  17,  19}, nullptr,     clBlack,    NoColour,    "TabSave",                     0, Proxy,                              4, "Next"},
    {Edit,     "TabOnemon",       {676, 176,  37,  19}, nullptr,     clBlack,    NoColour,    "",                            0, Proxy,                              5, "Restore Default (this monster)"},
    {Edit,     "TabAllmon",       {676, 200,  37,  19}, nullptr,     clBlack,    NoColour,    "TabAllmon",                   0, Proxy,                              6, "Restore Default (all monsters)"},
}};
// clang-format on

}  // namespace

const char* const MonCaption = "Varnholt Monster Editor 1.02 for Windows '95";
const char* const MonAccessibleName = "Varnholt Monster Editor";
const FontSpec MonDefaultFont{"MS Sans Serif", 11, false, false, false, true};

std::span<const ControlSpec> MonLayout()
{
    return Layout;
}
