#include "vmobs/Import.h"

#include "platform/core/WriterLock.h"
#include "platform/text/Charset.h"
#include "roster/MonsterFile.h"
#include "vmobs/CsvRows.h"
#include "vmobs/JsonRows.h"
#include "vmobs/MonsterSource.h"
#include "vmobs/Printable.h"

#include <QList>

#include <cstdint>
#include <limits>
#include <map>

namespace {

enum class Decimal { Valid, NotInteger, OutOfRange };

// An optional sign and decimal digits, nothing else, within 32 bits.
Decimal ParseDecimal(const QString& text, std::int32_t& value)
{
    qsizetype pos = 0;
    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+'))
        ++pos;
    if (pos == text.size())
        return Decimal::NotInteger;
    std::int64_t magnitude = 0;
    bool tooLarge = false;
    for (; pos < text.size(); ++pos) {
        const char16_t c = text[pos].unicode();
        if (c < u'0' || c > u'9')
            return Decimal::NotInteger;
        if (!tooLarge)
            magnitude = magnitude * 10 + (c - u'0');
        tooLarge = tooLarge || magnitude > 2147483648LL;
    }
    const std::int64_t signedValue = negative ? -magnitude : magnitude;
    if (tooLarge || signedValue > std::numeric_limits<std::int32_t>::max())
        return Decimal::OutOfRange;
    value = std::int32_t(signedValue);
    return Decimal::Valid;
}

std::string Shown(const QString& text)
{
    return Quoted(text).toStdString();
}

// What is wrong with a cell's value for a number column, or nothing.
std::string NumberProblem(const TImportCell& cell, std::int32_t& value)
{
    if (cell.Type == CellType::String)
        return Shown(cell.Text) + " is a string, not a number";
    if (cell.Type == CellType::Other)
        return cell.Text.toStdString() + " is not a number";
    switch (ParseDecimal(cell.Text, value)) {
    case Decimal::NotInteger:
        return Shown(cell.Text) + " is not a decimal integer";
    case Decimal::OutOfRange:
        return Printable(cell.Text).toStdString() + " lies outside the signed 32-bit range";
    case Decimal::Valid:
        break;
    }
    return {};
}

// What is wrong with a cell's value for a text column, or nothing; bytes gets
// the text in Windows-1252.
std::string TextProblem(const TImportCell& cell, std::string& bytes)
{
    if (cell.Type == CellType::Number || cell.Type == CellType::Other)
        return cell.Text.toStdString() + " is not a string";
    bytes.clear();
    for (const char32_t code : cell.Text.toUcs4()) {
        const int byte = code <= 0xFFFF ? ByteOfChar(QChar(char16_t(code))) : -1;
        if (byte < 0) {
            const QString hex = QString::number(uint(code), 16).toUpper().rightJustified(4, u'0');
            return "the character U+" + hex.toStdString() + " " + Shown(QString::fromUcs4(&code, 1))
                   + " has no place in Windows-1252";
        }
        bytes.push_back(char(byte));
    }
    if (bytes.size() > std::size_t(cell.Column->Capacity))
        return std::to_string(bytes.size()) + " characters, but " + std::string(cell.Column->Key)
               + " holds at most " + std::to_string(cell.Column->Capacity);
    return {};
}

// The record number of a row, or 0 with a problem.
int RecordNumberOf(const TImportRow& row, std::vector<TImportProblem>& problems)
{
    for (const TImportCell& cell : row.Cells) {
        if (cell.Column->Kind != ColumnKind::Number)
            continue;
        std::int32_t number = 0;
        std::string problem = NumberProblem(cell, number);
        if (problem.empty() && (number < 1 || number > MonsterCount))
            problem = "record " + std::to_string(number) + " does not exist; the records are 1 to 131";
        if (!problem.empty()) {
            problems.push_back({row.Line, 0, "number", problem});
            return 0;
        }
        return number;
    }
    problems.push_back({row.Line, 0, "number", "the row has no number"});
    return 0;
}

} // namespace

TImportRows ReadImportRows(const QByteArray& input, TableFormat format)
{
    const std::string_view bytes(input.constData(), std::size_t(input.size()));
    return format == TableFormat::Csv ? ReadCsvRows(bytes) : ReadJsonRows(bytes);
}

TImportOutcome ApplyRows(TMonsterRoster& monsters, const std::vector<TImportRow>& rows)
{
    TImportOutcome outcome;
    TMonsterRoster result = monsters;
    std::map<int, int> lineOfRecord;
    for (const TImportRow& row : rows) {
        const int number = RecordNumberOf(row, outcome.Problems);
        if (number == 0)
            continue;
        if (const auto first = lineOfRecord.find(number); first != lineOfRecord.end()) {
            outcome.Problems.push_back({row.Line, number, "number",
                "record " + std::to_string(number) + " is given twice (first on line "
                    + std::to_string(first->second) + ")"});
            continue;
        }
        lineOfRecord[number] = row.Line;

        TMonster& monster = result[number];
        bool changed = false;
        for (const TImportCell& cell : row.Cells) {
            const TColumn& column = *cell.Column;
            std::string problem;
            if (column.Kind == ColumnKind::Stat) {
                std::int32_t value = 0;
                problem = NumberProblem(cell, value);
                if (problem.empty() && value != monster.*column.Stat) {
                    if (value > MaxStat)
                        problem = std::to_string(value) + " is above 2147483646, the most the editor keeps";
                    else {
                        monster.*column.Stat = value;
                        ++outcome.ChangedFields;
                        changed = true;
                    }
                }
            } else if (column.Kind == ColumnKind::Text) {
                std::string bytes;
                problem = TextProblem(cell, bytes);
                if (problem.empty() && bytes != TextOf(monster, column)) {
                    AssignText(monster, column, bytes);
                    ++outcome.ChangedFields;
                    changed = true;
                }
            }
            if (!problem.empty())
                outcome.Problems.push_back({row.Line, number, std::string(column.Key), problem});
        }
        outcome.ChangedRecords += changed ? 1 : 0;
    }
    if (outcome.Problems.empty())
        monsters = result;
    else
        outcome.ChangedFields = outcome.ChangedRecords = 0;
    return outcome;
}

TFileImport ImportIntoFile(const std::string& monsterFile, const QByteArray& input, TableFormat format)
{
    // From the read to the end of the write: another import or the editor's
    // save that came in between would be undone by this one's write.
    const WriterLock lock(monsterFile);
    TFileImport report;
    TMonsterSource source = ReadMonsterSource(monsterFile, Missing::MeansStock);
    report.Stock = source.Stock;
    const TImportRows rows = ReadImportRows(input, format);
    if (!rows.Problems.empty()) {
        report.Problems = rows.Problems;
        return report;
    }
    static_cast<TImportOutcome&>(report) = ApplyRows(source.Monsters, rows.Rows);
    if (!report.Problems.empty() || (report.ChangedFields == 0 && !source.Stock))
        return report;
    SaveRoster(source.Monsters, monsterFile);
    report.Written = true;
    return report;
}

std::string DescribeProblem(const TImportProblem& problem)
{
    std::string text = "line " + std::to_string(problem.Line) + ": ";
    if (problem.Record > 0)
        text += "record " + std::to_string(problem.Record) + (problem.Field.empty() ? ": " : ", ");
    if (!problem.Field.empty())
        text += problem.Field + ": ";
    return text + problem.Message;
}
