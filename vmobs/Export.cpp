/*
 * Writes a monster set as a CSV or JSON table, with the columns in the order of Columns().
 * ExportRoster picks Csv or Json; both walk the records from 1 to MonsterCount, take numbers from
 * NumberOf and texts from Utf8Of, and differ in how they quote and join them.
 */
#include "vmobs/Export.h"

#include "platform/core/Charset.h"
#include "vmobs/Columns.h"

#include <nlohmann/json.hpp>

namespace {

std::string Utf8Of(const TMonster& monster, const TableColumn& column)
{
    return Utf8OfBytes(TextOf(monster, column));
}

std::string NumberOf(const TMonster& monster, int number, const TableColumn& column)
{
    switch (column.Kind) {
    case ColumnKind::Number:
        return std::to_string(number);
    case ColumnKind::Level:
        return std::to_string(LevelOf(number));
    default:
        // Reads a stat, so a text column must not come here; both callers send those to Utf8Of.
        return std::to_string(monster.*column.Stat);
    }
}

std::string JsonString(std::string_view utf8)
{
    // The library adds the quotes and escapes. It throws on invalid UTF-8, so texts have to be
    // converted first.
    return nlohmann::json(utf8).dump();
}

std::string Csv(const TMonsterRoster& monsters)
{
    std::string out;
    for (const TableColumn& column : Columns()) {
        // The comma goes before each column except the number one, which therefore has to be the
        // first in Columns(). The rows below and Json rely on the same.
        if (column.Kind != ColumnKind::Number)
            out += ',';
        out += column.Key;
    }
    out += "\r\n";
    for (int n = 1; n <= MonsterCount; ++n) {
        for (const TableColumn& column : Columns()) {
            if (column.Kind != ColumnKind::Number)
                out += ',';
            out += column.Kind == ColumnKind::Text ? CsvField(Utf8Of(monsters[n], column))
                                                  : NumberOf(monsters[n], n, column);
        }
        out += "\r\n";
    }
    return out;
}

// One monster a line, so that a line-oriented tool can work on it too.
std::string Json(const TMonsterRoster& monsters)
{
    std::string out = "[\n";
    for (int n = 1; n <= MonsterCount; ++n) {
        out += "  {";
        for (const TableColumn& column : Columns()) {
            if (column.Kind != ColumnKind::Number)
                out += ", ";
            out += JsonString(column.Key) + ": ";
            out += column.Kind == ColumnKind::Text ? JsonString(Utf8Of(monsters[n], column))
                                                   : NumberOf(monsters[n], n, column);
        }
        // JSON allows no comma after the last element.
        out += n < MonsterCount ? "},\n" : "}\n";
    }
    return out + "]\n";
}

} // namespace

std::string CsvField(std::string_view utf8)
{
    // Only the comma counts as a separator here, as Csv writes no other. A field a"b becomes
    // "a""b".
    if (utf8.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(utf8);
    std::string quoted = "\"";
    for (char c : utf8) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string ExportRoster(const TMonsterRoster& monsters, TableFormat format)
{
    return format == TableFormat::Csv ? Csv(monsters) : Json(monsters);
}
