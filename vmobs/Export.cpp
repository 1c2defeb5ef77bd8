/*
 * Writes a whole roster as one CSV or JSON string. Both formats walk the same column table, so
 * they carry the same fields in the same order. Texts are converted to UTF-8 first and then
 * escaped as their format needs; numbers are written bare. The spreadsheet escape and its inverse
 * stand together here, since import has to take away exactly what export adds.
 */
#include "vmobs/Export.h"

#include "platform/core/Charset.h"
#include "vmobs/Columns.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace {

std::string Utf8Of(const TMonster& monster, const TableColumn& column)
{
    return Utf8OfBytes(TextOf(monster, column));
}

// Number and Level come from the record's position, not from the monster. Other kinds are read
// through the column's member pointer, so a Text column must not be passed here.
std::string NumberOf(const TMonster& monster, int number, const TableColumn& column)
{
    switch (column.kind) {
    case ColumnKind::Number:
        return std::to_string(number);
    case ColumnKind::Level:
        return std::to_string(LevelOf(number));
    default:
        return std::to_string(monster.*column.member);
    }
}

// A JSON string with every control character escaped, C1 (U+0080 to
// U+009F, which Windows-1252's five unused bytes become) and DEL included, so
// that no terminal acts on what a text holds.
std::string JsonString(std::string_view utf8)
{
    std::u32string codes;
    if (!DecodeUtf8(utf8, codes))
        return nlohmann::json(utf8).dump();  // not reached: the texts are converted from Windows-1252
    std::string out = "\"";
    for (const char32_t code : codes) {
        switch (code) {
        case U'"': out += "\\\""; continue;
        case U'\\': out += "\\\\"; continue;
        case U'\n': out += "\\n"; continue;
        case U'\r': out += "\\r"; continue;
        case U'\t': out += "\\t"; continue;
        case U'\b': out += "\\b"; continue;
        case U'\f': out += "\\f"; continue;
        default: break;
        }
        if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", unsigned(code));
            out += escape;
        } else {
            AppendUtf8(out, code);
        }
    }
    return out + '"';
}

std::string Csv(const TMonsterRoster& monsters, bool raw)
{
    std::string out;
    for (const TableColumn& column : Columns()) {
        // The comma goes before a field, not after it. This relies on the Number column standing
        // first in the table.
        if (column.kind != ColumnKind::Number)
            out += ',';
        out += column.key;
    }
    out += "\r\n";
    for (int n = 1; n <= MonsterCount; ++n) {
        for (const TableColumn& column : Columns()) {
            if (column.kind != ColumnKind::Number)
                out += ',';
            // The marker is added before the CSV quoting, so it ends up inside the quotes: =1,2
            // becomes '=1,2 and then "'=1,2".
            if (column.kind != ColumnKind::Text)
                out += NumberOf(monsters[n], n, column);
            else
                out += CsvField(raw ? Utf8Of(monsters[n], column) : SpreadsheetSafe(Utf8Of(monsters[n], column)));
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
            if (column.kind != ColumnKind::Number)
                out += ", ";
            out += JsonString(column.key) + ": ";
            out += column.kind == ColumnKind::Text ? JsonString(Utf8Of(monsters[n], column))
                                                   : NumberOf(monsters[n], n, column);
        }
        out += n < MonsterCount ? "},\n" : "}\n";
    }
    return out + "]\n";
}

} // namespace

std::string CsvField(std::string_view utf8)
{
    if (utf8.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(utf8);
    std::string quoted = "\"";
    for (char c : utf8) {
        // A quote inside the field is doubled: a"b becomes "a""b".
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

bool StartsFormula(std::string_view text)
{
    return !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

std::string SpreadsheetSafe(std::string_view text)
{
    // A text that already begins with the marker gets a second one: 'a is written as ''a, and
    // WithoutTextMarker gives back 'a.
    if (StartsFormula(text) || text.starts_with(TextMarker))
        return TextMarker + std::string(text);
    return std::string(text);
}

std::string_view WithoutTextMarker(std::string_view cell)
{
    return cell.starts_with(TextMarker) ? cell.substr(1) : cell;
}

std::string ExportRoster(const TMonsterRoster& monsters, TableFormat format, bool raw)
{
    return format == TableFormat::Csv ? Csv(monsters, raw) : Json(monsters);
}
