#include "vmobs/Import.h"

#include "platform/core/Charset.h"
#include "platform/core/Errors.h"
#include "platform/core/WriterLock.h"
#include "roster/MonsterFile.h"
#include "roster/FileLayout.h"
#include "roster/StockMonsters.h"
#include "vmobs/CsvRows.h"
#include "vmobs/Diff.h"
#include "vmobs/JsonRows.h"
#include "vmobs/MonsterSource.h"
#include "vmobs/Printable.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <map>

#include <sys/stat.h>

namespace {

enum class Decimal { Valid, NotInteger, OutOfRange };

// An optional sign and decimal digits, nothing else, within 32 bits.
Decimal ParseDecimal(std::string_view text, std::int32_t& value)
{
    if (text.starts_with('+') && text.size() > 1 && text[1] != '-')
        text.remove_prefix(1);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || end != text.data() + text.size() || (error != std::errc() && error != std::errc::result_out_of_range))
        return Decimal::NotInteger;
    return error == std::errc::result_out_of_range ? Decimal::OutOfRange : Decimal::Valid;
}

const char NotUtf8Message[] =
    "the text is not valid UTF-8 (for a file in Windows-1252, as some spreadsheets write it, give "
    "--encoding windows-1252)";

// What is wrong with a cell's value for a number column, or nothing.
std::string NumberProblem(const ImportCell& cell, std::int32_t& value)
{
    if (cell.NotUtf8)
        return NotUtf8Message;
    if (cell.Type == CellType::String)
        return Quoted(cell.Text) + " is a string, not a number";
    if (cell.Type == CellType::Other)
        return cell.Text + " is not a number";
    const std::string shown = cell.Type == CellType::Number ? cell.Text : Quoted(cell.Text);
    switch (ParseDecimal(cell.Text, value)) {
    case Decimal::NotInteger:
        return shown + " is not a decimal integer";
    case Decimal::OutOfRange:
        return Printable(cell.Text) + " lies outside the signed 32-bit range";
    case Decimal::Valid:
        break;
    }
    return {};
}

std::string Hex(char32_t code)
{
    char hex[16];
    std::snprintf(hex, sizeof hex, "%04X", unsigned(code));
    return hex;
}

// What is wrong with a cell's value for a text column, or nothing; bytes gets
// the text in Windows-1252. An empty cell is an empty text.
std::string TextProblem(const ImportCell& cell, std::string& bytes)
{
    if (cell.NotUtf8)
        return NotUtf8Message;
    if (cell.Type == CellType::Number || cell.Type == CellType::Other)
        return cell.Text + " is not a string";
    std::u32string codes;
    DecodeUtf8(cell.Text, codes);
    bytes.clear();
    for (const char32_t code : codes) {
        const int byte = ByteOfCodePoint(code);
        if (byte < 0) {
            std::string character;
            AppendUtf8(character, code);
            return "the character U+" + Hex(code) + " " + Quoted(character) + " has no place in Windows-1252";
        }
        bytes.push_back(char(byte));
    }
    if (bytes.size() > std::size_t(cell.Column->Capacity))
        return std::to_string(bytes.size()) + " characters, but " + std::string(cell.Column->Key)
               + " holds at most " + std::to_string(cell.Column->Capacity);
    return {};
}

// The record number of a row, or 0 with a problem.
int RecordNumberOf(const ImportRow& row, std::vector<ImportProblem>& problems)
{
    for (const ImportCell& cell : row.Cells) {
        if (cell.Column->Kind != ColumnKind::Number)
            continue;
        std::int32_t number = 0;
        std::string problem = NumberProblem(cell, number);
        if (problem.empty() && (number < 1 || number > MonsterCount))
            problem = "record " + std::to_string(number) + " does not exist; the records are 1 to "
                      + std::to_string(MonsterCount);
        if (!problem.empty()) {
            problems.push_back({row.Line, 0, "number", problem});
            return 0;
        }
        return number;
    }
    problems.push_back({row.Line, 0, "number", "the row has no number"});
    return 0;
}

// Why rows must not go into the file that stands under monsterFile, or
// nothing. Raises EInOutError for a file that is missing (unless it may be
// made) or is no regular file.
std::string TargetRefusal(const std::string& monsterFile, const InputIdentity& inputFile,
                          const ImportOptions& options, bool& missing,
                          std::uint64_t& size)
{
    FileStatus status;
    missing = false;
    // Standard input is read, never written into.
    if (monsterFile == "-")
        throw EInOutError(EACCES);
    if (!StatusOfPath(monsterFile, status)) {
        const int error = errno;
        // A dangling link is refused, not taken for a missing file: writing
        // would create its target, wherever that is.
        if (error == ENOENT && StatusOfPath(monsterFile, status, false))
            throw EInOutError(EACCES);
        if (error != ENOENT || !options.Create)
            throw EInOutError(error);
        missing = true;
        return {};
    }
    if (S_ISDIR(status.st_mode))
        throw EInOutError(EISDIR);
    size = std::uint64_t(status.st_size);
    // A FIFO, socket or device is no monster file to write into.
    if (!S_ISREG(status.st_mode))
        throw EInOutError(EACCES);
    if (options.Force)
        return {};
    if (inputFile.Known && inputFile.Device == status.st_dev && inputFile.Inode == status.st_ino)
        return "this is the input file itself; nothing written (--force writes it all the same)";
    if (std::uint64_t(status.st_size) != MonsterFileSize)
        return std::to_string(status.st_size) + " bytes, not the " + std::to_string(MonsterFileSize)
               + " of a monster file; nothing written (--force writes it all the same)";
    return {};
}

} // namespace

TableFormat FormatOfContent(std::string_view input)
{
    const std::size_t first = WithoutBom(input).find_first_not_of(" \t\r\n");
    const std::string_view text = WithoutBom(input);
    return first != std::string_view::npos && (text[first] == '[' || text[first] == '{') ? TableFormat::Json
                                                                                         : TableFormat::Csv;
}

ImportRows ReadImportRows(std::string_view input, const ImportOptions& options)
{
    std::string converted;
    if (options.Encoding == TextEncoding::Windows1252) {
        converted = Utf8OfBytes(WithoutBom(input));
        input = converted;
    }
    return options.Format == TableFormat::Csv ? ReadCsvRows(input, options.Separator) : ReadJsonRows(input);
}

ImportOutcome ApplyRows(TMonsterRoster& monsters, const std::vector<ImportRow>& rows)
{
    ImportOutcome outcome;
    TMonsterRoster result = monsters;
    std::map<int, int> lineOfRecord;
    for (const ImportRow& row : rows) {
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
        for (const ImportCell& cell : row.Cells) {
            const TableColumn& column = *cell.Column;
            std::string problem;
            if (column.Kind == ColumnKind::Stat) {
                std::int32_t value = 0;
                problem = NumberProblem(cell, value);
                if (problem.empty() && value != monster.*column.Stat) {
                    if (value > MaxStat)
                        problem = std::to_string(value) + " is above " + std::to_string(MaxStat)
                                  + ", the most the editor keeps";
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

FileImport ImportIntoFile(const std::string& monsterFile, std::string_view input, const InputIdentity& inputFile,
                           const ImportOptions& options)
{
    // From the read to the end of the write: another import or the editor's
    // save that came in between would be undone by this one's write.
    const WriterLock lock(monsterFile);
    FileImport report;
    report.Unlocked = lock.Unlocked();
    bool missing = false;
    std::uint64_t size = 0;
    report.Refusal = TargetRefusal(monsterFile, inputFile, options, missing, size);
    if (!report.Refusal.empty())
        return report;
    MonsterSource source;
    if (missing) {
        source.Monsters = StockRoster();
        source.State = LoadState::Missing;
    } else {
        LoadRoster(source.Monsters, monsterFile);
        source.FileSize = size;
    }
    report.Stock = source.State == LoadState::Missing;
    const ImportRows rows = ReadImportRows(input, options);
    const MonsterSource before = source;
    static_cast<ImportOutcome&>(report) = ApplyRows(source.Monsters, rows.Rows);
    if (!rows.Problems.empty()) {
        // The rows that could be read are checked all the same, so that one
        // run names every problem of the input, in the order of its lines.
        report.Problems.insert(report.Problems.begin(), rows.Problems.begin(), rows.Problems.end());
        std::stable_sort(report.Problems.begin(), report.Problems.end(),
                         [](const ImportProblem& a, const ImportProblem& b) { return a.Line < b.Line; });
        report.ChangedFields = report.ChangedRecords = 0;
        return report;
    }
    if (!report.Problems.empty() || (report.ChangedFields == 0 && !report.Stock))
        return report;
    if (options.DryRun) {
        source.FileSize = MonsterFileSize;
        report.Changes = DiffMonsters(before, source);
        return report;
    }
    SaveRoster(source.Monsters, monsterFile);
    report.Written = true;
    return report;
}

std::string DescribeProblem(const ImportProblem& problem)
{
    std::string text = "line " + std::to_string(problem.Line) + ": ";
    if (problem.Record > 0)
        text += "record " + std::to_string(problem.Record) + (problem.Field.empty() ? ": " : ", ");
    if (!problem.Field.empty())
        text += problem.Field + ": ";
    return text + problem.Message;
}
