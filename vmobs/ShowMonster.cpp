#include "vmobs/ShowMonster.h"

#include "colourtext/ColourCodes.h"
#include "platform/text/Charset.h"
#include "vmobs/Columns.h"
#include "vmobs/Printable.h"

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

QByteArray Sgr(TColour colour)
{
    for (const TAnsiColour& entry : AnsiColours)
        if (entry.Colour == colour)
            return "\x1b[" + QByteArray::number(entry.Sgr) + 'm';
    return "\x1b[39m";
}

QByteArray ColouredText(const std::string& coded, Colouring colouring)
{
    const TDecodedText decoded = DecodeColourText(coded);
    const QString plain = TextOfBytes(decoded.Plain);
    if (colouring == Colouring::Plain)
        return Printable(plain).toUtf8();
    QByteArray out;
    TColour current = 0xFFFFFFFFu;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const TColour colour = ColourAt(decoded.Runs, std::size_t(i));
        if (colour != current)
            out += Sgr(current = colour);
        out += Printable(QString(plain[i])).toUtf8();
    }
    return plain.isEmpty() ? out : out + "\x1b[0m";
}

} // namespace

QByteArray ShowMonsterText(const TMonster& monster, int number, Colouring colouring)
{
    QByteArray out = "Monster " + QByteArray::number(number) + " of " + QByteArray::number(MonsterCount)
                     + ", level " + QByteArray::number(LevelOf(number)) + "\n";
    for (const TColumn& column : Columns()) {
        if (column.Kind != ColumnKind::Stat && column.Kind != ColumnKind::Text)
            continue;
        const QByteArray caption = QByteArray(column.Caption.data(), qsizetype(column.Caption.size())) + ":";
        out += "  " + caption.leftJustified(14, ' ');
        out += column.Kind == ColumnKind::Stat ? QByteArray::number(monster.*column.Stat)
                                               : ColouredText(TextOf(monster, column), colouring);
        out += '\n';
    }
    return out;
}
