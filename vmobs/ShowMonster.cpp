#include "vmobs/ShowMonster.h"

#include "colourtext/ColourCodes.h"
#include "platform/core/Charset.h"
#include "vmobs/Columns.h"
#include "vmobs/Printable.h"

#include <algorithm>
#include <array>

namespace {

struct TAnsiColour {
    TColour Colour;
    int Sgr;  // the SGR foreground code
};

// The game's fifteen colours are those of the 16-colour palette.
constexpr std::array<TAnsiColour, 15> AnsiColours{{
    {0x00800000, 34}, // navy
    {0x00008000, 32}, // green
    {0x00808000, 36}, // teal
    {0x00000080, 31}, // maroon
    {0x00800080, 35}, // purple
    {0x00008080, 33}, // olive
    {0x00C0C0C0, 37}, // silver
    {0x00808080, 90}, // grey
    {0x00FF0000, 94}, // blue
    {0x0000FF00, 92}, // lime
    {0x00FFFF00, 96}, // aqua
    {0x000000FF, 91}, // red
    {0x00FF00FF, 95}, // fuchsia
    {0x0000FFFF, 93}, // yellow
    {0x00FFFFFF, 97}, // white
}};

std::string Sgr(TColour colour)
{
    for (const TAnsiColour& entry : AnsiColours)
        if (entry.Colour == colour)
            return "\x1b[" + std::to_string(entry.Sgr) + 'm';
    return "\x1b[39m";
}

std::string ColouredText(const std::string& coded, Colouring colouring)
{
    const TDecodedText decoded = DecodeColourText(coded);
    if (colouring == Colouring::Plain)
        return Printable(Utf8OfBytes(decoded.Plain));
    std::string out;
    TColour current = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < decoded.Plain.size(); ++i) {
        const TColour colour = ColourAt(decoded.Runs, i);
        if (colour != current)
            out += Sgr(current = colour);
        out += Printable(Utf8OfBytes(decoded.Plain.substr(i, 1)));
    }
    return decoded.Plain.empty() ? out : out + "\x1b[0m";
}

} // namespace

std::string ShowMonsterText(const TMonster& monster, int number, Colouring colouring)
{
    std::string out = "Monster " + std::to_string(number) + " of " + std::to_string(MonsterCount) + ", level "
                      + std::to_string(LevelOf(number)) + "\n";
    for (const TColumn& column : Columns()) {
        if (column.Kind != ColumnKind::Stat && column.Kind != ColumnKind::Text)
            continue;
        std::string caption = std::string(column.Caption) + ":";
        caption.resize(std::max<std::size_t>(caption.size(), 14), ' ');
        out += "  " + caption;
        out += column.Kind == ColumnKind::Stat ? std::to_string(monster.*column.Stat)
                                               : ColouredText(TextOf(monster, column), colouring);
        out += '\n';
    }
    return out;
}
