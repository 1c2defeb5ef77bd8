/*
 * Applies rows from CSV or JSON to a roster or a monster file, either the whole input or nothing
 * of it. The input is brought to UTF-8, then a reader hands its rows to a consumer, which checks
 * the cells and writes them into a copy of the roster. The copy replaces the roster at the end if
 * no problem was found. Warnings point out changes that look like a spreadsheet's doing, and count
 * as problems in strict mode. For a file, this is wrapped in a lock, checks of the target, a load
 * before and a save after.
 */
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
#include <cmath>
#include <map>
#include <optional>

#include <sys/stat.h>

namespace {

enum class Decimal { Valid, NotInteger, OutOfRange };

// An optional sign and decimal digits, nothing else, within 32 bits.
Decimal ParseDecimal(std::string_view text, std::int32_t& value)
{
    // from_chars takes a minus but no plus, so one plus is removed here. +-5 keeps its plus and
    // fails instead of being read as -5; ++5 loses one plus and fails on the other.
    if (text.starts_with('+') && text.size() > 1 && text[1] != '-')
        text.remove_prefix(1);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number that is too large is still well formed, because from_chars then sets end behind its
    // digits: 99999999999 gives OutOfRange, but 99999999999x gives NotInteger. In both cases value
    // keeps what it held before.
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
    if (cell.notUtf8)
        return NotUtf8Message;
    if (cell.type == CellType::String)
        return Quoted(cell.text) + " is a string, not a number";
    if (cell.type == CellType::Other)
        return cell.text + " is not a number";
    const std::string shown = cell.type == CellType::Number ? cell.text : Quoted(cell.text);
    switch (ParseDecimal(cell.text, value)) {
    case Decimal::NotInteger:
        return shown + " is not a decimal integer";
    case Decimal::OutOfRange:
        return Printable(cell.text) + " lies outside the signed 32-bit range";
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
    if (cell.notUtf8)
        return NotUtf8Message;
    if (cell.type == CellType::Number || cell.type == CellType::Other)
        return cell.text + " is not a string";
    std::u32string codes;
    DecodeUtf8(cell.text, codes);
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
    // The length is taken after the conversion, where one character is one byte: é has two bytes
    // in UTF-8 but counts as one here.
    if (bytes.size() > std::size_t(cell.column->capacity))
        return std::to_string(bytes.size()) + " characters, but " + std::string(cell.column->key)
               + " holds at most " + std::to_string(cell.column->capacity);
    return {};
}

// What is wrong with a text that holds a control character (C0 or DEL), or
// nothing. The game's texts are one line that it sends to its callers'
// terminals as it stands.
std::string ControlProblem(std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        // Bytes from 0x80 up pass. The unsigned cast matters for them: where char is signed they
        // would be negative, and so below 0x20.
        if (byte >= 0x20 && byte != 0x7F)
            continue;
        const char* name = byte == 0x00   ? " (NUL)"
                           : byte == 0x07 ? " (BEL)"
                           : byte == 0x08 ? " (BS)"
                           : byte == 0x09 ? " (TAB)"
                           : byte == 0x0A ? " (LF)"
                           : byte == 0x0D ? " (CR)"
                           : byte == 0x1B ? " (ESC)"
                           : byte == 0x7F ? " (DEL)"
                                          : "";
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X", unsigned(byte));
        return std::string("the control character ") + hex + name + " at character " + std::to_string(i + 1)
               + "; the game's texts are one line of printable characters (--force takes it all the same)";
    }
    return {};
}

// A number as a spreadsheet writes one: a sign, digits, a point, an exponent.
std::optional<double> NumberOfText(std::string_view text)
{
    const std::size_t digit = text.find_first_of("0123456789");
    // Up to two characters may stand before the first digit, enough for a sign and a point as in
    // -.5. The finer syntax is left to from_chars, which has to use up the whole text: 1.2.3
    // passes this filter, but parsing stops after 1.2 and the result is nothing.
    if (text.empty() || digit == std::string_view::npos || digit > 2
        || text.find_first_not_of("0123456789+-.eE") != std::string_view::npos)
        return std::nullopt;
    if (text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The tolerance is 1e-9 for values up to 1 and grows with larger ones, so that rounding, as in a
// division by 100, does not hide a match. Around 1000000, a difference of up to about 0.001 counts
// as equal.
bool Close(double a, double b)
{
    return std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

// 1/2, 3-4, 1.2., 12/31/99: a text that a spreadsheet takes for a date.
bool LooksLikeDate(std::string_view text)
{
    int groups = 0, separators = 0;
    std::size_t run = 0;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            // run holds the length of the current digit group, so a group is counted at its first
            // digit. A fifth digit in a row ends the test, since a year has four.
            if (run++ == 0)
                ++groups;
            if (run > 4)
                return false;
        } else if (c == '/' || c == '-' || c == '.') {
            // A separator needs a digit right before it, which turns away -5 and 1//2.
            if (run == 0)
                return false;
            run = 0;
            ++separators;
        } else {
            return false;
        }
    }
    // The text may end with a separator: 1.2. has two groups and two separators and passes. A
    // plain decimal such as 1.2 passes too, which is why SpreadsheetChange also asks NumberOfText.
    return groups >= 2 && separators >= 1 && separators <= 3;
}

// What a spreadsheet or a data-frame library seems to have done to a text
// that old became new, or nothing.
std::string SpreadsheetChange(std::string_view old, std::string_view now)
{
    if (old.empty() || now.empty())
        return {};
    const std::optional<double> newNumber = NumberOfText(now);
    // The sign is taken off because NumberOfText refuses it: 15% gives 15, and 15 / 100 matches a
    // new text of 0.15. The plain number test below could not read 15% at all.
    if (old.ends_with('%')) {
        const std::optional<double> percent = NumberOfText(old.substr(0, old.size() - 1));
        if (percent && newNumber && Close(*percent / 100, *newNumber))
            return "a percentage made a number";
    }
    if (const std::optional<double> oldNumber = NumberOfText(old); oldNumber && newNumber && Close(*oldNumber, *newNumber)) {
        const std::string_view digits = old.substr(old.find_first_of("0123456789"));
        // Both texts have the same value here, and the spelling alone differs. A zero right before
        // another digit was padding, so 007 -> 7 lost a leading zero, while 0.50 -> 0.5 and 1e3 ->
        // 1000 count as re-formatted.
        return digits.size() > 1 && digits[0] == '0' && digits[1] >= '0' && digits[1] <= '9'
                   ? "a leading zero lost"
                   : "a number re-formatted";
    }
    // An old text that is a plain number, such as 1.2, is left out. The new text may be another
    // date or bare digits, as when a spreadsheet shows a date as its day count: 1/2 -> 45293 is
    // named, 1/2 -> half is not.
    if (LooksLikeDate(old) && !NumberOfText(old)
        && (LooksLikeDate(now) || now.find_first_not_of("0123456789") == std::string_view::npos))
        return "a date made of it";
    return {};
}

// The texts that pandas reads as missing values by default, and writes back
// as empty cells.
bool IsMissingValueText(std::string_view text)
{
    static constexpr std::string_view Texts[] = {"#N/A", "#N/A N/A", "#NA", "-1.#IND", "-1.#QNAN", "-NaN",
                                                 "-nan", "1.#IND", "1.#QNAN", "<NA>", "N/A", "NA",
                                                 "NULL", "NaN", "None", "n/a", "nan", "null"};
    return std::find(std::begin(Texts), std::end(Texts), text) != std::end(Texts);
}

// The warning for a text that old became new, or nothing.
std::string ChangeWarning(const std::string& old, const std::string& now)
{
    // An emptied text has to be handled here, since SpreadsheetChange gives no answer when either
    // text is empty. Both arguments are Windows-1252 bytes and are converted before they are
    // quoted.
    if (now.empty() && !old.empty())
        return Quoted(Utf8OfBytes(old)) + " becomes empty"
               + (IsMissingValueText(old) ? " (pandas reads it as a missing value and writes it back empty, "
                                            "unless read with keep_default_na=False)"
                                          : "");
    const std::string kind = SpreadsheetChange(old, now);
    if (kind.empty())
        return {};
    return Quoted(Utf8OfBytes(old)) + " -> " + Quoted(Utf8OfBytes(now)) + ": " + kind
           + ", as a spreadsheet does (keep the text columns as text)";
}

// The record number of a row, or 0 with a problem.
int RecordNumberOf(const ImportRow& row, RowConsumer& problems)
{
    // The first number cell settles the matter, either with its number or with one problem and 0.
    // Zero can stand for failure because the records start at 1.
    for (const ImportCell& cell : row.cells) {
        if (cell.column->kind != ColumnKind::Number)
            continue;
        std::int32_t number = 0;
        std::string problem = NumberProblem(cell, number);
        if (problem.empty() && (number < 1 || number > MonsterCount))
            problem = "record " + std::to_string(number) + " does not exist; the records are 1 to "
                      + std::to_string(MonsterCount);
        if (!problem.empty()) {
            problems.Problem({row.line, 0, "number", problem});
            return 0;
        }
        return number;
    }
    problems.Problem({row.line, 0, "number", "the row has no number"});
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
        // errno is saved at once, because the second StatusOfPath call may set it anew.
        const int error = errno;
        // A dangling link is refused, not taken for a missing file: writing
        // would create its target, wherever that is.
        if (error == ENOENT && StatusOfPath(monsterFile, status, false))
            throw EInOutError(EACCES);
        // create excuses a missing file and no other error. On this path size is left as it was,
        // and the caller has to go by the missing flag.
        if (error != ENOENT || !options.create)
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
    // force lifts the two refusals below, not the checks above: a directory or a device is turned
    // away even then. size is set before this return because the caller uses it with force as
    // well.
    if (options.force)
        return {};
    // Device and inode together identify a file, so the input is recognised under another name or
    // through a link too.
    if (inputFile.known && inputFile.device == status.st_dev && inputFile.inode == status.st_ino)
        return "this is the input file itself; nothing written (--force writes it all the same)";
    if (std::uint64_t(status.st_size) != MonsterFileSize)
        return std::to_string(status.st_size) + " bytes, not the " + std::to_string(MonsterFileSize)
               + " of a monster file; nothing written (--force writes it all the same)";
    return {};
}

} // namespace

TableFormat FormatOfContent(std::string_view input)
{
    // Blank or empty input counts as CSV. The npos test has to stay in front, as it keeps
    // text[first] within the text.
    const std::size_t first = WithoutBom(input).find_first_not_of(" \t\r\n");
    const std::string_view text = WithoutBom(input);
    return first != std::string_view::npos && (text[first] == '[' || text[first] == '{') ? TableFormat::Json
                                                                                         : TableFormat::Csv;
}

namespace {

// Whether bytes are valid UTF-8, a line at a time (no sequence holds a line
// break), so that a large input is not decoded at once.
bool IsUtf8Text(std::string_view bytes)
{
    std::u32string codes;
    for (std::size_t at = 0; at < bytes.size();) {
        // On the last line find gives npos, which min turns into the end of the input. at then
        // becomes one more than the size, and the loop ends.
        const std::size_t end = std::min(bytes.find('\n', at), bytes.size());
        if (!DecodeUtf8(bytes.substr(at, end - at), codes))
            return false;
        at = end + 1;
    }
    return true;
}

// UTF-16 after its byte order mark (FF FE little-endian, FE FF big-endian) as
// UTF-8, or false when it is not valid UTF-16.
bool Utf8OfUtf16(std::string_view input, std::string& out)
{
    // The caller must have seen one of the two byte order marks already: the first byte tells the
    // order, and both are then removed without a length check.
    const bool little = input[0] == '\xFF';
    input.remove_prefix(2);
    if (input.size() % 2 != 0)
        return false;
    const auto unit = [&](std::size_t at) {
        const auto a = static_cast<unsigned char>(input[at]), b = static_cast<unsigned char>(input[at + 1]);
        return char32_t(little ? a | b << 8 : b | a << 8);
    };
    out.clear();
    for (std::size_t at = 0; at < input.size(); at += 2) {
        char32_t code = unit(at);
        if (code >= 0xDC00 && code <= 0xDFFF)
            return false;
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (at + 2 >= input.size())
                return false;
            const char32_t low = unit(at + 2);
            if (low < 0xDC00 || low > 0xDFFF)
                return false;
            // A pair carries 20 bits, ten in each half, counted from 0x10000: D83D DE00 gives
            // 0x10000 + 0xF400 + 0x200 = 0x1F600. A half without its partner has been refused by
            // now, since UTF-8 has no valid form for it.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            at += 2;
        }
        AppendUtf8(out, code);
    }
    return true;
}

const char NotWindows1252Hint[] = ", not Windows-1252 (leave out --encoding windows-1252)";

// Applies each row as it comes onto a copy of the monsters; they take the
// copy only when no row has a problem.
class RowApplier : public RowConsumer {
public:
    // result_ starts as a full copy, so records and fields that the input leaves out keep their
    // values. monsters and options are held by reference and have to outlive the applier.
    RowApplier(TMonsterRoster& monsters, const ImportOptions& options)
        : monsters_(monsters), result_(monsters), options_(options)
    {
    }

    // The input is valid UTF-8 beyond ASCII, read as Windows-1252.
    bool utf8As1252 = false;

    void Problem(ImportProblem problem) override
    {
        // Beyond the limit problems are counted but not stored. MaxProblemsKept has to be above
        // zero, because Finish takes an empty list for success.
        if (outcome_.problems.size() < MaxProblemsKept)
            outcome_.problems.push_back(std::move(problem));
        else
            ++outcome_.problemsNotKept;
    }

    void Row(ImportRow& row) override
    {
        const int number = RecordNumberOf(row, *this);
        if (number == 0)
            return;
        if (const auto first = lineOfRecord_.find(number); first != lineOfRecord_.end()) {
            Problem({row.line, number, "number",
                     "record " + std::to_string(number) + " is given twice (first on line "
                         + std::to_string(first->second) + ")"});
            return;
        }
        // Noted before the cells are checked, so that a second row for this record is reported
        // even when the first one has problems.
        lineOfRecord_[number] = row.line;

        TMonster& monster = result_[number];
        bool changed = false;
        for (const ImportCell& cell : row.cells) {
            const TableColumn& column = *cell.column;
            std::string problem;
            if (column.kind == ColumnKind::Stat) {
                std::int32_t value = 0;
                problem = NumberProblem(cell, value);
                // The limit applies to a changed value alone. A roster that already holds a larger
                // number can therefore be exported and imported again without a problem.
                if (problem.empty() && value != monster.*column.member) {
                    if (value > MaxStat)
                        problem = std::to_string(value) + " is above " + std::to_string(MaxStat)
                                  + ", the most the editor keeps";
                    else {
                        monster.*column.member = value;
                        ++outcome_.changedFields;
                        changed = true;
                    }
                }
            } else if (column.kind == ColumnKind::Text) {
                std::string bytes;
                problem = TextProblem(cell, bytes);
                // One such warning is enough for an input, hence the flag. If the file holds é as
                // the UTF-8 bytes C3 A9, the cell reads as Ã© in Windows-1252; bytes then holds C3
                // A9 again, so quoting it as UTF-8 shows the é that was meant.
                if (problem.empty() && utf8As1252 && !utf8Warned_
                    && std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
                    utf8Warned_ = true;
                    Warn({row.line, number, std::string(column.key),
                          "the text reads as " + Quoted(cell.text) + " in Windows-1252, but the file is valid UTF-8, "
                              "where it would be " + Quoted(bytes)
                              + " (for a UTF-8 file, leave out --encoding windows-1252)"});
                }
                const std::string old = problem.empty() ? TextOf(monster, column) : std::string();
                // An unchanged text skips the control character check, the change warnings and
                // AssignText. What the roster already holds, unusual characters and stored length
                // included, thus survives an export and import.
                if (problem.empty() && bytes != old) {
                    if (!options_.force)
                        problem = ControlProblem(bytes);
                    if (problem.empty()) {
                        // In strict mode this warning becomes a problem, yet the text is still
                        // assigned below. That has no effect on the caller's roster, since Finish
                        // then leaves the copy unused.
                        if (std::string warning = ChangeWarning(old, bytes); !warning.empty())
                            Warn({row.line, number, std::string(column.key), std::move(warning)});
                        if (cell.strayMarker)
                            Warn({row.line, number, std::string(column.key),
                                  "the ' before " + Quoted(cell.text)
                                      + " is read as the spreadsheet escape of export and left out (a text that "
                                        "begins with ' is written with two; --raw reads cells as they are)"});
                        AssignText(monster, column, bytes);
                        ++outcome_.changedFields;
                        changed = true;
                    }
                }
            }
            if (!problem.empty())
                Problem({row.line, number, std::string(column.key), problem});
        }
        outcome_.changedRecords += changed ? 1 : 0;
    }

    ImportOutcome Finish()
    {
        if (outcome_.problems.empty()) {
            monsters_ = result_;
        } else {
            // Problems may come from the reader as well as from Row, so they are put in line
            // order; the stable sort keeps those of one line in the order they were found. Counts
            // and warnings are reset because nothing is applied.
            std::stable_sort(outcome_.problems.begin(), outcome_.problems.end(),
                             [](const ImportProblem& a, const ImportProblem& b) { return a.line < b.line; });
            outcome_.changedFields = outcome_.changedRecords = 0;
            outcome_.warnings.clear();
        }
        // The outcome is moved out, so this is to be called once, after the last row.
        return std::move(outcome_);
    }

private:
    void Warn(ImportProblem warning)
    {
        if (options_.strict)
            Problem(std::move(warning));
        else
            outcome_.warnings.push_back(std::move(warning));
    }

    TMonsterRoster& monsters_;
    TMonsterRoster result_;
    const ImportOptions& options_;
    ImportOutcome outcome_;
    std::map<int, int> lineOfRecord_;
    bool utf8Warned_ = false;
};

// Reads the rows of input into consumer, after its encoding: UTF-8, UTF-16
// with its byte order mark, or with --encoding windows-1252 Windows-1252.
void ReadRows(std::string_view input, const ImportOptions& options, RowConsumer& consumer, bool* utf8As1252 = nullptr)
{
    // input may be pointed into this buffer below, so it has to live until the reader returns.
    std::string converted;
    const bool windows1252 = options.encoding == TextEncoding::Windows1252;
    // Byte order marks are tested before the encoding option is followed. Input marked as Unicode
    // is refused under windows-1252, because its bytes would be converted one by one and come out
    // as wrong characters.
    if (input.starts_with("\xFF\xFE") || input.starts_with("\xFE\xFF")) {
        const char* order = input[0] == '\xFF' ? "UTF-16 little-endian" : "UTF-16 big-endian";
        if (windows1252) {
            consumer.Problem({1, 0, "", std::string("the input begins with the byte order mark of ") + order
                                            + ", so it is UTF-16" + NotWindows1252Hint});
            return;
        }
        if (!Utf8OfUtf16(input, converted)) {
            consumer.Problem({1, 0, "", std::string("the input begins with the byte order mark of ") + order
                                            + ", but is not valid UTF-16"});
            return;
        }
        input = converted;
    } else if (windows1252) {
        if (input.starts_with("\xEF\xBB\xBF")) {
            consumer.Problem({1, 0, "", std::string("the input begins with a UTF-8 byte order mark, so it is UTF-8")
                                            + NotWindows1252Hint});
            return;
        }
        // This has to be set before the reader starts, since the applier looks at the flag while
        // rows arrive. Pure ASCII leaves it false: it reads the same in both encodings.
        if (utf8As1252)
            *utf8As1252 = std::any_of(input.begin(), input.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })
                          && IsUtf8Text(input);
        converted = Utf8OfBytes(input);
        input = converted;
    }
    if (options.format == TableFormat::Csv)
        ReadCsvRows(input, CsvOptions{options.separator, !options.tabFile, options.raw}, consumer);
    else
        ReadJsonRows(input, consumer);
}

} // namespace

ImportRows ReadImportRows(std::string_view input, const ImportOptions& options)
{
    RowCollector collector;
    ReadRows(input, options, collector);
    return std::move(collector.rows);
}

ImportOutcome ApplyRows(TMonsterRoster& monsters, const std::vector<ImportRow>& rows, const ImportOptions& options)
{
    RowApplier applier(monsters, options);
    // Row takes a row that it may change, so it gets a copy and the caller's list stays as it is.
    // utf8As1252 remains false on this path, as the input's bytes are not known here.
    for (ImportRow row : rows)
        applier.Row(row);
    return applier.Finish();
}

// Takes the steps in a fixed order: lock, check the target, load, apply the rows, then save or,
// for a dry run, compare. A refusal, a problem in the rows or a lack of changes returns early,
// before the save. Errors of the file itself are raised, not reported.
FileImport ImportIntoFile(const std::string& monsterFile, std::string_view input, const InputIdentity& inputFile,
                           const ImportOptions& options)
{
    // From the read to the end of the write: another import or the editor's
    // save that came in between would be undone by this one's write.
    // A dry run writes nothing, so it has nothing to wait for.
    std::optional<WriterLock> lock;
    if (!options.dryRun)
        lock.emplace(monsterFile);
    FileImport report;
    if (lock)
        report.unlocked = lock->Unlocked();
    bool missing = false;
    std::uint64_t size = 0;
    report.refusal = TargetRefusal(monsterFile, inputFile, options, missing, size);
    if (!report.refusal.empty())
        return report;
    MonsterSource source;
    // A file still to be made starts from the stock roster, so the input may name just the records
    // and fields that differ from it.
    if (missing) {
        source.monsters = StockRoster();
        source.state = LoadState::Missing;
    } else {
        LoadRoster(source.monsters, monsterFile);
        source.fileSize = size;
    }
    report.stock = source.state == LoadState::Missing;
    // Taken before the applier runs, because Finish overwrites source.monsters and a dry run needs
    // both states to compare.
    const MonsterSource before = source;
    RowApplier applier(source.monsters, options);
    ReadRows(input, options, applier, &applier.utf8As1252);
    // Assigns the ImportOutcome part alone, so what FileImport adds to it keeps the values set
    // above.
    static_cast<ImportOutcome&>(report) = applier.Finish();
    // Rows that change nothing leave an existing file unwritten, but a missing one is still made
    // from the stock roster.
    if (!report.problems.empty() || (report.changedFields == 0 && !report.stock))
        return report;
    if (options.dryRun) {
        // The comparison takes the regular size as the size after a write. With force, a file of
        // another size therefore gets a size line among its changes.
        source.fileSize = MonsterFileSize;
        report.changes = DiffMonsters(before, source);
        return report;
    }
    SaveRoster(source.monsters, monsterFile);
    report.written = true;
    return report;
}

std::string DescribeProblem(const ImportProblem& problem)
{
    std::string text = "line " + std::to_string(problem.line) + ": ";
    if (problem.record > 0)
        text += "record " + std::to_string(problem.record) + (problem.field.empty() ? ": " : ", ");
    if (!problem.field.empty())
        text += problem.field + ": ";
    return text + problem.message;
}
