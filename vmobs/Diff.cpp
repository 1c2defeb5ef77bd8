/*
 * Compares two monster sets record by record, column by column, and turns what differs into
 * readable lines. The entry point walks the column table and asks a helper about one field at a
 * time; an empty answer means that no line is added.
 */
#include "vmobs/Diff.h"

#include "platform/core/Charset.h"
#include "vmobs/Columns.h"
#include "vmobs/Printable.h"

namespace {

std::string QuotedText(const std::string& bytes)
{
    return Quoted(Utf8OfBytes(bytes));
}

// The line for one field, or an empty text when the field is the same.
std::string FieldDifference(const TMonster& a, const TMonster& b, const TableColumn& column)
{
    if (column.kind == ColumnKind::Stat) {
        if (a.*column.member == b.*column.member)
            return {};
        return std::to_string(a.*column.member) + " -> " + std::to_string(b.*column.member);
    }
    // The checks run from visible to hidden. The two later messages say that the text is the same,
    // which holds because the text comparison has already returned otherwise. With several
    // differences in one field the first is reported alone.
    const std::string textA = TextOf(a, column), textB = TextOf(b, column);
    if (textA != textB)
        return QuotedText(textA) + " -> " + QuotedText(textB);
    const int lengthA = LengthByteOf(a, column), lengthB = LengthByteOf(b, column);
    if (lengthA != lengthB)
        return "the same text, but the length byte " + std::to_string(lengthA) + " -> " + std::to_string(lengthB);
    if (SlotOf(a, column) != SlotOf(b, column))
        return "the same text, but other bytes after it";
    return {};
}

} // namespace

std::vector<std::string> DiffMonsters(const MonsterSource& a, const MonsterSource& b)
{
    std::vector<std::string> lines;
    if (a.fileSize != b.fileSize)
        lines.push_back("size: " + std::to_string(a.fileSize) + " -> " + std::to_string(b.fileSize) + " bytes");
    for (int n = 1; n <= MonsterCount; ++n) {
        for (const TableColumn& column : Columns()) {
            // Number and Level columns follow from the record number, so they cannot differ
            // between the sets.
            if (column.kind != ColumnKind::Stat && column.kind != ColumnKind::Text)
                continue;
            if (const std::string difference = FieldDifference(a.monsters[n], b.monsters[n], column); !difference.empty())
                lines.push_back("record " + std::to_string(n) + ", " + std::string(column.key) + ": " + difference);
        }
    }
    return lines;
}
