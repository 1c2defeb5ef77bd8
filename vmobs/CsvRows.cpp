/*
 * Turns CSV text into typed rows for a RowConsumer. ReadCsvRows takes the first record as the
 * header, resolves its fields to table columns, and then pairs the cells of each later record with
 * those columns by position. A bad header or malformed CSV ends the reading, while a record with
 * the wrong number of fields is reported and skipped.
 */
#include "vmobs/CsvRows.h"

#include "platform/core/Charset.h"
#include "vmobs/CsvReader.h"
#include "vmobs/Export.h"
#include "vmobs/Printable.h"

#include <algorithm>
#include <optional>

namespace {

bool IsUtf8(std::string_view bytes)
{
    std::u32string codes;
    return DecodeUtf8(bytes, codes);
}

std::string KeyList()
{
    std::string keys;
    for (const TableColumn& column : Columns())
        keys += (keys.empty() ? "" : ", ") + std::string(column.key);
    return keys;
}

// The columns that the header names, or none when it names one badly.
std::optional<std::vector<const TableColumn*>> ReadHeader(const CsvRecord& header, RowConsumer& problems)
{
    std::vector<const TableColumn*> columns;
    bool bad = false;
    // The loop goes on after a bad name so that all header problems are reported in one run. An
    // unknown name leaves a null pointer in the list, which is never returned because bad is set.
    for (const std::string& field : header.fields) {
        const TableColumn* column = ColumnOfKey(field);
        if (!column) {
            problems.Problem({header.line, 0, "", "unknown column " + Quoted(field) + "; the columns are " + KeyList()});
            bad = true;
        } else if (std::find(columns.begin(), columns.end(), column) != columns.end()) {
            problems.Problem({header.line, 0, std::string(column->key), "the column is given twice"});
            bad = true;
        }
        columns.push_back(column);
    }
    if (std::find(columns.begin(), columns.end(), ColumnOfKey("number")) == columns.end()) {
        problems.Problem({header.line, 0, "number", "the header has no number column"});
        bad = true;
    }
    if (bad)
        return std::nullopt;
    return columns;
}

// An empty line comes from the reader as one empty field. In a table with only the number column,
// an empty cell therefore looks the same and is skipped as well.
bool IsBlankLine(const CsvRecord& record)
{
    return record.fields.size() == 1 && record.fields.front().empty();
}

} // namespace

void ReadCsvRows(std::string_view input, const CsvOptions& options, RowConsumer& consumer)
{
    const std::string_view text = WithoutBom(input);
    const char separator = options.separator ? options.separator : SeparatorOfHeader(text);
    CsvReader reader(text, separator, options.quoting);
    CsvRecord record;
    try {
        if (!reader.Next(record)) {
            consumer.Problem({1, 0, "", "the input is empty; it needs a header row"});
            return;
        }
        const auto columns = ReadHeader(record, consumer);
        if (!columns)
            return;
        ImportRow row;
        while (reader.Next(record)) {
            if (IsBlankLine(record))
                continue;
            if (record.fields.size() != columns->size()) {
                consumer.Problem({record.line, 0, "",
                    std::to_string(record.fields.size()) + " fields where the header has "
                        + std::to_string(columns->size())});
                continue;
            }
            row.line = record.line;
            row.cells.clear();
            for (std::size_t i = 0; i < columns->size(); ++i) {
                std::string& field = record.fields[i];
                // Tested before the field is changed and moved away below.
                const bool utf8 = IsUtf8(field);
                bool stray = false;
                // Unless raw is set, one leading marker is taken off a text cell. It is stray when
                // the rest neither starts a formula nor begins with another marker, so that
                // nothing called for it.
                if (!options.raw && (*columns)[i]->kind == ColumnKind::Text && field.starts_with(TextMarker)) {
                    field.erase(0, 1);
                    stray = !StartsFormula(field) && !field.starts_with(TextMarker);
                }
                row.cells.push_back({(*columns)[i], CellType::Untyped, std::move(field), !utf8, stray});
            }
            consumer.Row(row);
        }
    } catch (const ECsvError& e) {
        std::string message = std::string("malformed CSV: ") + e.what();
        // A tab file from a tool that writes no CSV quoting, whose texts
        // hold a quote of their own.
        if (separator == '\t' && options.quoting && !options.separator)
            message += " (a tab-separated file without CSV quoting, as Miller and pandas write one, reads with "
                       "--separator tab or under a name ending in .tsv)";
        // Rows before the malformed place have already gone to the consumer, so it must not take
        // having received rows as proof that the input was good.
        consumer.Problem({e.Line(), 0, "", message});
    }
}

ImportRows ReadCsvRows(std::string_view input, char separator)
{
    RowCollector collector;
    // Raw, so markers stay in the cells as they were read.
    ReadCsvRows(input, CsvOptions{separator, true, true}, collector);
    return std::move(collector.rows);
}
