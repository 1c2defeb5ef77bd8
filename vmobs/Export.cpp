#include "vmobs/Export.h"

#include "platform/text/Charset.h"
#include "vmobs/Columns.h"

#include <cstdio>

namespace {

QByteArray Utf8Of(const TMonster& monster, const TColumn& column)
{
    return TextOfBytes(TextOf(monster, column)).toUtf8();
}

QByteArray NumberOf(const TMonster& monster, int number, const TColumn& column)
{
    switch (column.Kind) {
    case ColumnKind::Number:
        return QByteArray::number(number);
    case ColumnKind::Level:
        return QByteArray::number(LevelOf(number));
    default:
        return QByteArray::number(monster.*column.Stat);
    }
}

// A JSON string: quotes, backslashes and control characters escaped, the
// rest as UTF-8.
QByteArray JsonString(const QByteArray& utf8)
{
    QByteArray out = "\"";
    for (char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + '"';
}

QByteArray Csv(const TMonsterRoster& monsters)
{
    QByteArray out;
    for (const TColumn& column : Columns()) {
        if (column.Kind != ColumnKind::Number)
            out += ',';
        out += QByteArray(column.Key.data(), qsizetype(column.Key.size()));
    }
    out += "\r\n";
    for (int n = 1; n <= MonsterCount; ++n) {
        for (const TColumn& column : Columns()) {
            if (column.Kind != ColumnKind::Number)
                out += ',';
            out += column.Kind == ColumnKind::Text ? CsvField(Utf8Of(monsters[n], column))
                                                  : NumberOf(monsters[n], n, column);
        }
        out += "\r\n";
    }
    return out;
}

QByteArray Json(const TMonsterRoster& monsters)
{
    QByteArray out = "[\n";
    for (int n = 1; n <= MonsterCount; ++n) {
        out += "  {";
        for (const TColumn& column : Columns()) {
            if (column.Kind != ColumnKind::Number)
                out += ", ";
            out += JsonString(QByteArray(column.Key.data(), qsizetype(column.Key.size()))) + ": ";
            out += column.Kind == ColumnKind::Text ? JsonString(Utf8Of(monsters[n], column))
                                                   : NumberOf(monsters[n], n, column);
        }
        out += n < MonsterCount ? "},\n" : "}\n";
    }
    return out + "]\n";
}

} // namespace

QByteArray CsvField(const QByteArray& utf8)
{
    if (!utf8.contains(',') && !utf8.contains('"') && !utf8.contains('\r') && !utf8.contains('\n'))
        return utf8;
    QByteArray quoted = utf8;
    quoted.replace("\"", "\"\"");
    return '"' + quoted + '"';
}

QByteArray ExportRoster(const TMonsterRoster& monsters, TableFormat format)
{
    return format == TableFormat::Csv ? Csv(monsters) : Json(monsters);
}
