/*
 * Judges a loaded monster file and collects what it finds as a list of CheckFinding. CheckMonsters
 * looks at the file's size first, then sends the fields of the records held in full, in record and
 * column order, through one Checker, which appends to the list that CheckMonsters returns. The
 * stock set serves as the measure for numbers: a value is compared with the range found on the
 * record's own level. Findings about the size carry record 0, which DescribeFinding relies on to
 * leave out the place.
 */
#include "vmobs/Check.h"

#include "colourtext/ColourCodes.h"
#include "platform/core/Charset.h"
#include "roster/FileLayout.h"
#include "roster/StockMonsters.h"
#include "vmobs/Columns.h"
#include "vmobs/Export.h"
#include "vmobs/Printable.h"

#include <algorithm>
#include <cstdio>
#include <array>
#include <limits>

namespace {

// Starts inverted, least at the top of the type and most at the bottom, so the first value
// compared replaces both ends.
struct Range {
    std::int32_t least = std::numeric_limits<std::int32_t>::max();
    std::int32_t most = std::numeric_limits<std::int32_t>::min();
};

// The smallest and largest stock value of a number column on a level.
Range StockRange(int level, const TableColumn& column)
{
    // Built on the first call and kept, since this function runs again for every number that
    // passes the first two tests of Checker::Number.
    static const TMonsterRoster stock = StockRoster();
    Range range;
    // Record numbers start at 1, so level 1 begins at record 1 and level 2 at MonstersPerLevel +
    // 1.
    const int first = (level - 1) * MonstersPerLevel + 1;
    // The cap at MonsterCount keeps the loop inside the roster when the last level has fewer
    // records than the others.
    for (int n = first; n <= std::min(first + MonstersPerLevel - 1, MonsterCount); ++n) {
        range.least = std::min(range.least, stock[n].*column.member);
        range.most = std::max(range.most, stock[n].*column.member);
    }
    return range;
}

class Checker {
public:
    explicit Checker(std::vector<CheckFinding>& findings) : findings_(findings) {}

    // The cases exclude each other, so a number yields one finding at most; the stock range is
    // consulted for values from 0 to MaxStat.
    void Number(int record, const TableColumn& column, std::int32_t value)
    {
        if (value > MaxStat) {
            Error(record, column, std::to_string(value) + " is above " + std::to_string(MaxStat) + ", the most the editor keeps");
        } else if (value < 0) {
            Warning(record, column, std::to_string(value) + " is negative");
        } else {
            const Range range = StockRange(LevelOf(record), column);
            if (value < range.least || value > range.most)
                Warning(record, column, std::to_string(value) + " lies outside " + std::to_string(range.least) + ".."
                                            + std::to_string(range.most) + ", the stock range of level "
                                            + std::to_string(LevelOf(record)));
        }
    }

    // One text can yield several findings. A length byte above the capacity takes the place of the
    // search for control characters, but the tests after it still run, on the text that TextOf has
    // cut to the capacity.
    void Text(int record, const TableColumn& column, const TMonster& monster)
    {
        const int length = LengthByteOf(monster, column);
        const std::string text = TextOf(monster, column);
        if (length > column.capacity) {
            Damage(record, column, "the length byte " + std::to_string(length) + " is above the capacity of "
                                      + std::to_string(column.capacity));
        } else if (const auto control = std::find_if(text.begin(), text.end(), [](char c) {
                       // Without the cast, a plain char that is signed would make bytes from 0x80
                       // up negative, and an accented letter such as 0xE9 would count as a control
                       // character.
                       return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
                   });
                   control != text.end()) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02X", unsigned(static_cast<unsigned char>(*control)));
            // Pushed directly because this finding sets control as well as damage, which none of
            // the helpers below does. Only the first such character is reported, its position
            // counted from 1.
            findings_.push_back({true, record, std::string(column.key),
                                 std::string("the control character ") + hex + " at character "
                                     + std::to_string(control - text.begin() + 1)
                                     + ", which the game would send to its callers' terminals",
                                 true, true});
        }
        if (column.field == MonsterField::Name && text.empty())
            Warning(record, column, "the name is empty");
        if (StartsFormula(Utf8OfBytes(text)))
            Warning(record, column, "the text begins with " + Quoted(Utf8OfBytes(text.substr(0, 1)))
                                        + ", which a spreadsheet takes for the start of a formula (export writes "
                                          "it with a ' before it)");
        Codes(record, column, text);
    }

private:
    // Walks the codes the way the game reads them: a run of backticks, then
    // one code character.
    void Codes(int record, const TableColumn& column, const std::string& text)
    {
        std::size_t p = 0;
        while ((p = text.find('`', p)) != std::string::npos) {
            // For the text "a``4b" the search stops at index 1 and this moves p to 3, the "4"; the
            // whole run counts as one introduction.
            p = text.find_first_not_of('`', p);
            if (p == std::string::npos) {
                Warning(record, column, "the text ends in a lone backtick");
                return;
            }
            // The character before p is the last backtick of the run, so p - 1 is a valid index
            // and the message quotes the backtick together with its code.
            if (!CodeColour(text[p]))
                Warning(record, column, "unknown colour code " + Quoted(Utf8OfBytes(text.substr(p - 1, 2))));
            ++p;
        }
    }

    void Error(int record, const TableColumn& column, const std::string& message)
    {
        // Leaves damage false: the value is too large for the editor, but the record's layout is
        // intact.
        findings_.push_back({true, record, std::string(column.key), message});
    }
    void Damage(int record, const TableColumn& column, const std::string& message)
    {
        findings_.push_back({true, record, std::string(column.key), message, true});
    }
    void Warning(int record, const TableColumn& column, const std::string& message)
    {
        findings_.push_back({false, record, std::string(column.key), message});
    }

    // Refers to the caller's vector, which must outlive the Checker.
    std::vector<CheckFinding>& findings_;
};

// "records 5 to 131 are", "record 131 is"
std::string RecordsFrom(int first)
{
    return first == MonsterCount ? "record " + std::to_string(first) + " is"
                                 : "records " + std::to_string(first) + " to " + std::to_string(MonsterCount) + " are";
}

// What of the records a file of this size lacks, or for a longer file what is
// not read: "; record 5 is cut short and records 6 to 131 are not in the file".
std::string MissingRecords(std::uint64_t size)
{
    // Meant for a size other than MonsterFileSize; the exact size would come out as records
    // missing after the last one.
    if (size > MonsterFileSize)
        return "; the bytes after the first " + std::to_string(MonsterFileSize) + " are not read";
    // A file of four records and 10 bytes gives whole = 4: record 5 is cut short and records 6 to
    // 131 are not in the file. An empty file gives 0 and reports records 1 to 131.
    const int whole = int(size / RecordSize);
    if (size % RecordSize == 0)
        return "; " + RecordsFrom(whole + 1) + " not in the file";
    const std::string cut = "; record " + std::to_string(whole + 1) + " is cut short";
    // When the cut record is the last one, nothing follows it, and whole + 2 would name a record
    // beyond MonsterCount.
    return whole + 1 == MonsterCount ? cut : cut + " and " + RecordsFrom(whole + 2) + " not in the file";
}

} // namespace

std::vector<CheckFinding> CheckMonsters(const MonsterSource& source)
{
    std::vector<CheckFinding> findings;
    int records = MonsterCount;
    // A missing file has no size to judge, so the count stays at MonsterCount and the monsters
    // that the source carries are checked.
    if (source.state != LoadState::Missing && source.fileSize != MonsterFileSize) {
        findings.push_back({true, 0, "",
                            std::to_string(source.fileSize) + " bytes where a monster file has "
                                + std::to_string(MonsterFileSize) + " (" + std::to_string(MonsterCount)
                                + " records of " + std::to_string(RecordSize) + " bytes)"
                                + MissingRecords(source.fileSize),
                            true});
        // The division rounds down, which leaves out a record that is cut short; the minimum stops
        // a longer file at MonsterCount.
        records = int(std::min<std::uint64_t>(source.fileSize / RecordSize, MonsterCount));
    }
    Checker checker(findings);
    for (int n = 1; n <= records; ++n) {
        for (const TableColumn& column : Columns()) {
            if (column.kind == ColumnKind::Stat)
                checker.Number(n, column, source.monsters[n].*column.member);
            else if (column.kind == ColumnKind::Text)
                checker.Text(n, column, source.monsters[n]);
        }
    }
    return findings;
}

std::string DescribeFinding(const CheckFinding& finding)
{
    std::string text;
    if (finding.record > 0)
        text = "record " + std::to_string(finding.record) + ", " + finding.field + ": ";
    return text + (finding.error ? "error: " : "warning: ") + finding.message;
}
