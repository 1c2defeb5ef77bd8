// The roster and its stock set: which level a record belongs to and where
// Previous and Next go from it, every rule the stock table's data must keep,
// and what a restore writes into the roster and what it leaves alone.

#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include "roster/Monster.h"
#include "roster/StockMonsters.h"

#include "tests/core/Doctest.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <string>

namespace {

// In each pair, element 0 is the smallest value and element 1 the largest. The rows of Levels are
// filled by position, so the order of these members must match the order of the pairs there.
struct LevelRanges {
    std::int32_t strength[2], gold[2], expPoints[2], hitPoints[2];
};

// Smallest and largest value of each number over the rows of levels 1 to 12.
constexpr LevelRanges Levels[12] = {
    {{2, 12}, {7, 234}, {1, 10}, {3, 15}},
    {{8, 21}, {80, 330}, {6, 20}, {10, 27}},
    {{14, 42}, {245, 870}, {9, 43}, {10, 32}},
    {{27, 87}, {768, 1765}, {24, 76}, {32, 95}},
    {{52, 113}, {2230, 4764}, {97, 324}, {25, 324}},
    {{67, 120}, {3643, 9432}, {321, 565}, {165, 432}},
    {{154, 270}, {8363, 16753}, {483, 1204}, {232, 986}},
    {{176, 400}, {17141, 31638}, {1980, 6764}, {543, 2322}},
    {{212, 767}, {22430, 42533}, {4432, 13544}, {764, 2488}},
    {{86, 989}, {2838, 168844}, {187, 25766}, {25, 3222}},
    {{111, 1744}, {4838, 204000}, {2187, 49299}, {172, 3878}},
    {{876, 2575}, {168483, 653834}, {39878, 112833}, {1276, 6666}},
};

// One record with its exact numbers. The number is the 1-based record number, so its row in the
// stock table is at number - 1.
struct FixedRow {
    int number;
    std::int32_t strength, gold, expPoints, hitPoints;
};
// First record, first record of level 6 (5 * 11 + 1 = 56) and last record. The single-restore test
// picks these by index 0, 1 and 2 and tags them accordingly, so a new row belongs at the end.
constexpr FixedRow FixedRows[] = {
    {1, 6, 56, 2, 9},
    {56, 100, 6542, 364, 253},
    {131, 1800, 524838, 112833, 2878},
};

// Returns an empty string when the text is acceptable, otherwise a short reason that a failed
// check prints. The shortest length must be at least 1: the length check is what keeps front() and
// back() off an empty text.
std::string TextProblem(std::string_view text, std::size_t shortest, std::size_t longest)
{
    if (text.size() < shortest || text.size() > longest)
        return "length " + std::to_string(text.size());
    if (text.front() == ' ' || text.back() == ' ')
        return "blank at an end";
    // Only printable ASCII except the backquote passes. A byte above 127 is caught whichever way
    // char is signed: as a negative value it is below the blank, as a positive one above '~'. The
    // cast through unsigned char then reports it as 128 to 255.
    for (const char ch : text)
        if (ch < ' ' || ch > '~' || ch == '`')
            return "character " + std::to_string(int(static_cast<unsigned char>(ch)));
    return {};
}

// Compares the whole character array, not just the first length characters, so a difference in the
// slack behind the text counts too.
template <int Capacity>
bool SameBytes(const ShortString<Capacity>& a, const ShortString<Capacity>& b)
{
    return a.length == b.length && a.chars == b.chars;
}

// Goes member by member, so padding between members plays no part in the result.
bool SameBytes(const TMonster& a, const TMonster& b)
{
    return SameBytes(a.Name, b.Name) && a.Strength == b.Strength && a.Gold == b.Gold
        && SameBytes(a.Weapon, b.Weapon) && a.ExpPoints == b.ExpPoints && a.HitPoints == b.HitPoints
        && SameBytes(a.Death, b.Death);
}

bool SameBytes(const TMonsterRoster& a, const TMonsterRoster& b)
{
    for (int n = 1; n <= MonsterCount; ++n)
        if (!SameBytes(a[n], b[n]))
            return false;
    return true;
}

// Sets the length and every character directly, so the length need not fit the capacity. Seed 5
// gives length 185, seed 7 gives 259 % 256 = 3. Neighbouring characters differ because each step
// adds 17 modulo 256.
template <int Capacity>
void Fill(ShortString<Capacity>& text, int seed)
{
    text.length = std::uint8_t(seed * 37 % 256);  // over-capacity lengths too
    for (int i = 0; i < Capacity; ++i)
        text.chars[std::size_t(i)] = char((seed * 131 + i * 17) % 256);
}

// A roster in which every byte of every record, slack included, is set.
TMonsterRoster Patterned()
{
    TMonsterRoster roster;
    for (int n = 1; n <= MonsterCount; ++n) {
        TMonster& m = roster[n];
        // The offsets 1000 and 2000 keep the three seed ranges apart: 1 to 131, 1001 to 1131 and
        // 2001 to 2131.
        Fill(m.Name, n);
        Fill(m.Weapon, n + 1000);
        Fill(m.Death, n + 2000);
        // All four numbers lie outside the 1 to 653834 that the stock table may hold, so a number
        // that a restore failed to write cannot pass for a stock value. None overflows: the
        // largest product is 131 * 1000003 = 131000393.
        m.Strength = -n;
        m.Gold = INT_MIN + n;
        m.ExpPoints = INT_MAX - n;
        m.HitPoints = n * 1000003;
    }
    return roster;
}

// Builds the expected result from the state before the restore: new length, stock characters at
// the front, everything behind them as it was. With 40 old characters and a stock text of 10,
// positions 10 to 39 must still hold the old ones. The stock text must fit the capacity, as the
// copy has no bound of its own.
template <int Capacity>
void ExpectStockText(const ShortString<Capacity>& before, const ShortString<Capacity>& after, std::string_view stock)
{
    auto expected = before;
    expected.length = std::uint8_t(stock.size());
    std::copy(stock.begin(), stock.end(), expected.chars.begin());
    CHECK(SameBytes(after, expected));
}

} // namespace

// The rows sit on both sides of level boundaries and at the two ends, where the numbering wraps:
// before 1 comes 131, and after 131 comes 1.
TEST_CASE("the numbering: a record's level, the record before it and after it")
{
    const struct {
        const char* tag;
        int number, level, previous, next;
    } rows[] = {
        {"first record", 1, 1, 131, 2},
        {"second", 2, 1, 1, 3},
        {"last of level 1", 11, 1, 10, 12},
        {"first of level 2", 12, 2, 11, 13},
        {"last of level 11", 121, 11, 120, 122},
        {"first of level 12", 122, 12, 121, 123},
        {"next to last", 130, 12, 129, 131},
        {"last record, on level 12 of ten", 131, 12, 130, 1},
    };
    for (const auto& row : rows) {
        CAPTURE(row.tag);
        CHECK(LevelOf(row.number) == row.level);
        CHECK(PreviousRecord(row.number) == row.previous);
        CHECK(NextRecord(row.number) == row.next);
    }
}

TEST_CASE("a fresh roster is empty")
{
    const TMonsterRoster roster;
    for (int n = 1; n <= MonsterCount; ++n) {
        CAPTURE(n);
        const TMonster& monster = roster[n];
        // The inner parentheses are needed because doctest does not take a bare && in a check.
        CHECK((monster.Name.Empty() && monster.Weapon.Empty() && monster.Death.Empty()));
        // The OR is zero only if all four numbers are zero; in a sum, a negative and a positive
        // value could cancel out.
        CHECK((monster.Strength | monster.Gold | monster.ExpPoints | monster.HitPoints) == 0);
    }
}

TEST_CASE("the stock table keeps every rule")
{
    const auto& table = StockMonsters();
    for (int n = 1; n <= MonsterCount; ++n) {
        CAPTURE(n);
        const StockMonster& row = table[std::size_t(n - 1)];
        CHECK_MESSAGE(TextProblem(row.Name, 4, 26) == "", "name");
        CHECK_MESSAGE(TextProblem(row.Weapon, 4, 26) == "", "weapon");
        CHECK_MESSAGE(TextProblem(row.Death, 26, 72) == "", "death");
        for (const std::int32_t value : {row.Strength, row.Gold, row.ExpPoints, row.HitPoints}) {
            CAPTURE(value);
            CHECK((value >= 1 && value <= 653834));
        }
    }

    for (int level = 1; level <= 12; ++level) {
        CAPTURE(level);
        const int first = (level - 1) * MonstersPerLevel + 1;
        // Level 12 would end at 12 * 11 = 132, one past the roster, so the end is capped at 131.
        const int last = std::min(level * MonstersPerLevel, MonsterCount);
        // Finds the smallest and largest value of one member over the current level. Starting from
        // the opposite extremes lets the first row replace both.
        const auto range = [&](std::int32_t StockMonster::*field) {
            std::int32_t low = INT_MAX, high = INT_MIN;
            for (int n = first; n <= last; ++n) {
                low = std::min(low, table[std::size_t(n - 1)].*field);
                high = std::max(high, table[std::size_t(n - 1)].*field);
            }
            return std::pair{low, high};
        };
        CHECK(LevelOf(first) == level);
        CHECK(LevelOf(last) == level);
        const LevelRanges& expected = Levels[level - 1];
        // These are exact matches, not bounds: changing a stock value that is the minimum or
        // maximum of its level means changing Levels as well.
        CHECK((range(&StockMonster::Strength) == std::pair(expected.strength[0], expected.strength[1])));
        CHECK((range(&StockMonster::Gold) == std::pair(expected.gold[0], expected.gold[1])));
        CHECK((range(&StockMonster::ExpPoints) == std::pair(expected.expPoints[0], expected.expPoints[1])));
        CHECK((range(&StockMonster::HitPoints) == std::pair(expected.hitPoints[0], expected.hitPoints[1])));
    }

    for (const FixedRow& fixed : FixedRows) {
        CAPTURE(fixed.number);
        const StockMonster& row = table[std::size_t(fixed.number - 1)];
        CHECK(row.Strength == fixed.strength);
        CHECK(row.Gold == fixed.gold);
        CHECK(row.ExpPoints == fixed.expPoints);
        CHECK(row.HitPoints == fixed.hitPoints);
    }
}

// The start-up without a monster file: every record equals its row, and every
// slack byte of the zero-filled roster stays zero.
TEST_CASE("restoring all into an empty roster gives each row and zero slack")
{
    const TMonsterRoster roster = StockRoster();
    for (int n = 1; n <= MonsterCount; ++n) {
        CAPTURE(n);
        const StockMonster& row = StockMonsters()[std::size_t(n - 1)];
        const TMonster empty;
        ExpectStockText(empty.Name, roster[n].Name, row.Name);
        ExpectStockText(empty.Weapon, roster[n].Weapon, row.Weapon);
        ExpectStockText(empty.Death, roster[n].Death, row.Death);
        CHECK(roster[n].Strength == row.Strength);
        CHECK(roster[n].Gold == row.Gold);
        CHECK(roster[n].ExpPoints == row.ExpPoints);
        CHECK(roster[n].HitPoints == row.HitPoints);
    }
}

// Only the numbers of the restored record are checked here; its texts are covered by the test for
// longer old texts. The other 130 records must match the copy down to their slack.
TEST_CASE("restoring one record changes only that record")
{
    const struct {
        const char* tag;
        int fixedRow;
    } rows[] = {{"first record", 0}, {"record 56", 1}, {"last record", 2}};
    for (const auto& r : rows) {
        CAPTURE(r.tag);
        const FixedRow& fixed = FixedRows[r.fixedRow];
        const TMonsterRoster before = Patterned();
        TMonsterRoster roster = before;
        LoadDefaultMonster(fixed.number, roster);

        CHECK(roster[fixed.number].Strength == fixed.strength);
        CHECK(roster[fixed.number].Gold == fixed.gold);
        CHECK(roster[fixed.number].ExpPoints == fixed.expPoints);
        CHECK(roster[fixed.number].HitPoints == fixed.hitPoints);
        for (int n = 1; n <= MonsterCount; ++n)
            if (n != fixed.number) {
                CAPTURE(n);
                CHECK(SameBytes(roster[n], before[n]));
            }
    }
}

// The patterned roster makes a stray write visible. The extreme values matter because number - 1
// overflows for the smallest int, so the range has to be checked before any such arithmetic.
TEST_CASE("restoring a number outside the roster changes nothing")
{
    const struct {
        const char* tag;
        int number;
    } rows[] = {{"0", 0}, {"132", 132}, {"-1", -1}, {"smallest int", INT_MIN}, {"largest int", INT_MAX}};
    for (const auto& row : rows) {
        CAPTURE(row.tag);
        const TMonsterRoster before = Patterned();
        TMonsterRoster roster = before;
        LoadDefaultMonster(row.number, roster);
        CHECK(SameBytes(roster, before));
    }
}

// A record with longer texts than its stock row keeps its old characters
// after the new length, and every slack byte beyond them.
TEST_CASE("a restore keeps the old characters behind a shorter text")
{
    constexpr int Number = 56;
    TMonsterRoster roster = Patterned();
    // 40, 60 and 100 characters exceed the longest stock texts allowed, 26, 26 and 72, so old
    // characters are sure to remain behind each new text.
    roster[Number].Name.Assign(std::string(40, 'N'));
    roster[Number].Weapon.Assign(std::string(60, 'W'));
    roster[Number].Death.Assign(std::string(100, 'D'));
    // Taken after the three assignments, so it holds the long texts together with whatever slack
    // lies behind them.
    const TMonster before = roster[Number];

    LoadDefaultMonster(Number, roster);
    const StockMonster& row = StockMonsters()[Number - 1];
    ExpectStockText(before.Name, roster[Number].Name, row.Name);
    ExpectStockText(before.Weapon, roster[Number].Weapon, row.Weapon);
    ExpectStockText(before.Death, roster[Number].Death, row.Death);
    CHECK(roster[Number].Name.chars[39] == 'N');
    // The first position after the new text, where a terminator or a cleared tail would show up.
    CHECK(roster[Number].Name.chars[row.Name.size()] == 'N');
}

// The second restore starts from a record that already holds the stock texts, and must leave the
// leftover pattern behind them alone as well.
TEST_CASE("restoring twice gives the same bytes")
{
    TMonsterRoster roster = Patterned();
    LoadDefaultMonster(77, roster);
    const TMonsterRoster once = roster;
    LoadDefaultMonster(77, roster);
    CHECK(SameBytes(roster, once));
}
