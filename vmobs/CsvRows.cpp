/*
 * Turns CSV text into import rows whose cells point to their table columns. ReadCsvRows takes the
 * first record as the header, lets ReadHeader map its keys to columns, and then pairs the fields
 * of each later record with those columns by position. Problems are collected in the result
 * instead of being raised: a bad header ends the reading, a record with the wrong number of fields
 * is left out, and malformed CSV stops it but keeps the rows read before.
 */
#include "vmobs/CsvRows.h"

#include "platform/core/Charset.h"
#include "vmobs/CsvReader.h"
#include "vmobs/Printable.h"

#include <algorithm>
#include <optional>

namespace {

// Only the verdict of the decoder counts; the decoded text is dropped.
bool IsUtf8(std::string_view bytes)
{
    std::u32string codes;
    return DecodeUtf8(bytes, codes);
}

std::string KeyList()
{
    std::string keys;
    for (const TableColumn& column : Columns())
        keys += (keys.empty() ? "" : ", ") + std::string(column.Key);
    return keys;
}

// The columns that the header names, or none when it names one badly.
std::optional<std::vector<const TableColumn*>> ReadHeader(const CsvRecord& header, std::vector<ImportProblem>& problems)
{
    // Runs in the order of the header's fields. An unknown key adds a null pointer, which does not
    // get out, since bad then makes the function return nothing.
    std::vector<const TableColumn*> columns;
    bool bad = false;
    for (const std::string& field : header.Fields) {
        const TableColumn* column = ColumnOfKey(field);
        if (!column) {
            problems.push_back({header.Line, 0, "", "unknown column " + Quoted(field) + "; the columns are " + KeyList()});
            bad = true;
        } else if (std::find(columns.begin(), columns.end(), column) != columns.end()) {
            problems.push_back({header.Line, 0, std::string(column->Key), "the column is given twice"});
            bad = true;
        }
        columns.push_back(column);
    }
    if (std::find(columns.begin(), columns.end(), ColumnOfKey("number")) == columns.end()) {
        problems.push_back({header.Line, 0, "number", "the header has no number column"});
        bad = true;
    }
    if (bad)
        return std::nullopt;
    return columns;
}

bool IsBlankLine(const CsvRecord& record)
{
    // An empty line reads as one empty field. In a table with only the number column such a line
    // is skipped too, not reported.
    return record.Fields.size() == 1 && record.Fields.front().empty();
}

} // namespace

ImportRows ReadCsvRows(std::string_view input, char separator)
{
    ImportRows result;
    // With the mark left on, the first key would begin with its three bytes.
    const std::string_view text = WithoutBom(input);
    CsvReader reader(text, separator ? separator : SeparatorOfHeader(text));
    CsvRecord record;
    try {
        if (!reader.Next(record)) {
            result.Problems.push_back({1, 0, "", "the input is empty; it needs a header row"});
            return result;
        }
        const auto columns = ReadHeader(record, result.Problems);
        if (!columns)
            return result;
        while (reader.Next(record)) {
            if (IsBlankLine(record))
                continue;
            if (record.Fields.size() != columns->size()) {
                result.Problems.push_back({record.Line, 0, "",
                    std::to_string(record.Fields.size()) + " fields where the header has "
                        + std::to_string(columns->size())});
                continue;
            }
            ImportRow row{record.Line, {}};
            for (std::size_t i = 0; i < columns->size(); ++i) {
                std::string& field = record.Fields[i];
                // Has to come before the move below, which takes the text out of field. Invalid
                // bytes are only marked here; the row is still passed on.
                const bool utf8 = IsUtf8(field);
                row.Cells.push_back({(*columns)[i], CellType::Untyped, std::move(field), !utf8});
            }
            result.Rows.push_back(std::move(row));
        }
    } catch (const ECsvError& e) {
        result.Problems.push_back({e.Line(), 0, "", std::string("malformed CSV: ") + e.what()});
    }
    return result;
}
