#include "vmobs/CsvRows.h"

#include "vmobs/CsvReader.h"
#include "vmobs/Printable.h"

#include <QStringDecoder>

#include <algorithm>
#include <optional>

namespace {

// Strict UTF-8: none when the bytes are not valid UTF-8.
std::optional<QString> DecodeUtf8(const std::string& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::string KeyList()
{
    std::string keys;
    for (const TColumn& column : Columns())
        keys += (keys.empty() ? "" : ", ") + std::string(column.Key);
    return keys;
}

// The columns that the header names, or none when it names one badly.
std::optional<std::vector<const TColumn*>> ReadHeader(const TCsvRecord& header, std::vector<TImportProblem>& problems)
{
    std::vector<const TColumn*> columns;
    bool bad = false;
    for (const std::string& field : header.Fields) {
        const TColumn* column = ColumnOfKey(field);
        if (!column) {
            const auto text = DecodeUtf8(field);
            const std::string shown = text ? Quoted(*text).toStdString() : "a column that is not valid UTF-8";
            problems.push_back({header.Line, 0, "", "unknown column " + shown + "; the columns are " + KeyList()});
            bad = true;
        } else if (std::find(columns.begin(), columns.end(), column) != columns.end()) {
            problems.push_back({header.Line, 0, field, "the column is given twice"});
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

bool IsBlankLine(const TCsvRecord& record)
{
    return record.Fields.size() == 1 && record.Fields.front().empty();
}

} // namespace

TImportRows ReadCsvRows(std::string_view input)
{
    TImportRows result;
    CsvReader reader(WithoutBom(input));
    TCsvRecord record;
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
            TImportRow row{record.Line, {}};
            for (std::size_t i = 0; i < columns->size(); ++i) {
                const TColumn* column = (*columns)[i];
                const auto text = DecodeUtf8(record.Fields[i]);
                if (!text) {
                    result.Problems.push_back({record.Line, 0, std::string(column->Key), "the text is not valid UTF-8"});
                    continue;
                }
                row.Cells.push_back({column, CellType::Untyped, *text});
            }
            result.Rows.push_back(std::move(row));
        }
    } catch (const ECsvError& e) {
        result.Problems.push_back({e.Line(), 0, "", std::string("malformed CSV: ") + e.what()});
    }
    return result;
}
