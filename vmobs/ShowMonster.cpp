/*
 * Renders one monster as a heading and a line for each stat or text column, in the order of
 * Columns(). Texts are decoded first, then written plain or with an escape wherever the colour
 * changes. Printable gets only the text, since it would spell those escapes out as \xNN.
 */
#include "vmobs/ShowMonster.h"

#include "colourtext/ColourCodes.h"
#include "platform/core/Charset.h"
#include "vmobs/Columns.h"
#include "vmobs/Printable.h"

#include <algorithm>
#include <array>

namespace {

std::string Sgr(TColour colour)
{
    // Every colour of a run is in the table: BaseColour is code 2's green.
    for (const ColourCode& entry : ColourCodeTable)
        if (entry.Colour == colour)
            return "\x1b[" + std::to_string(entry.terminalColour) + 'm';
    return "\x1b[39m";
}

std::string ColouredText(const std::string& coded, Colouring colouring)
{
    const DecodedText decoded = DecodeColourText(coded);
    if (colouring == Colouring::Plain)
        return Printable(Utf8OfBytes(decoded.plain));
    std::string out;
    // Matches no run's colour, so the first character writes its escape.
    TColour current = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < decoded.plain.size(); ++i) {
        const TColour colour = ColourAt(decoded.runs, i);
        if (colour != current)
            out += Sgr(current = colour);
        // Byte by byte, because i indexes the undecoded bytes; UTF-8 could be longer and shift the
        // runs.
        out += Printable(Utf8OfBytes(decoded.plain.substr(i, 1)));
    }
    // The reset keeps the last colour off the following lines.
    return decoded.plain.empty() ? out : out + "\x1b[0m";
}

} // namespace

std::string ShowMonsterText(const TMonster& monster, int number, Colouring colouring)
{
    std::string out = "Monster " + std::to_string(number) + " of " + std::to_string(MonsterCount) + ", level "
                      + std::to_string(LevelOf(number)) + "\n";
    for (const TableColumn& column : Columns()) {
        if (column.kind != ColumnKind::Stat && column.kind != ColumnKind::Text)
            continue;
        std::string caption = std::string(column.caption) + ":";
        // Pads "Abc:" with ten blanks; max keeps a caption over 14 from being cut.
        caption.resize(std::max<std::size_t>(caption.size(), 14), ' ');
        out += "  " + caption;
        out += column.kind == ColumnKind::Stat ? std::to_string(monster.*column.member)
                                               : ColouredText(TextOf(monster, column), colouring);
        out += '\n';
    }
    return out;
}
