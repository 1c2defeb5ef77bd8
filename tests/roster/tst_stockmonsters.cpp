// The stock monster set: every rule the table's data must keep, and what a
// restore writes into the roster and what it leaves alone.

#include "roster/StockMonsters.h"

#include <QtTest>

#include <algorithm>
#include <climits>
#include <string>

namespace {

// In each pair, index 0 is the smallest value and index 1 the largest.
struct LevelRanges {
    std::int32_t Strength[2], Gold[2], ExpPoints[2], HitPoints[2];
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

// Whole number sets of single records, checked beside the ranges because two rows swapped within a
// level would leave its ranges unchanged.
struct FixedRow {
    int Number;
    std::int32_t Strength, Gold, ExpPoints, HitPoints;
};
// The first, a middle and the last record. restoreChangesOnlyItsRecord picks them by index 0 to 2,
// so a change of order here must be followed in its table.
constexpr FixedRow FixedRows[] = {
    {1, 6, 56, 2, 9},
    {56, 100, 6542, 364, 253},
    {131, 1800, 524838, 112833, 2878},
};

// Returns an empty string for a text that keeps the rules, otherwise the first problem found. The
// length is tested first because front() and back() need at least one character, so shortest must
// be 1 or more.
QString TextProblem(std::string_view text, std::size_t shortest, std::size_t longest)
{
    if (text.size() < shortest || text.size() > longest)
        return QStringLiteral("length %1").arg(text.size());
    if (text.front() == ' ' || text.back() == ' ')
        return QStringLiteral("blank at an end");
    // Bytes above 127 are caught whether char is signed or not: as negative values they lie below
    // the blank, as positive ones above the tilde.
    for (const char ch : text)
        if (ch < ' ' || ch > '~' || ch == '`')
            return QStringLiteral("character %1").arg(int(static_cast<unsigned char>(ch)));
    return {};
}

// Compares the whole character array, including what lies behind the length. Comparing Text()
// would miss changed slack bytes, which are part of the file too.
template <int Capacity>
bool SameBytes(const ShortString<Capacity>& a, const ShortString<Capacity>& b)
{
    return a.length == b.length && a.chars == b.chars;
}

// Goes field by field, because a comparison of raw memory would also see any padding between the
// fields.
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

template <int Capacity>
void Fill(ShortString<Capacity>& text, int seed)
{
    // Seed 2 gives 74, more than the 60 characters of a name; seed 7 gives 259 % 256 = 3.
    text.length = std::uint8_t(seed * 37 % 256);  // over-capacity lengths too
    // Steps of 17 do not repeat within 256 characters, so all characters of one text differ and a
    // shift by any distance would show.
    for (int i = 0; i < Capacity; ++i)
        text.chars[std::size_t(i)] = char((seed * 131 + i * 17) % 256);
}

// A roster in which every byte of every record, slack included, is set.
TMonsterRoster Patterned()
{
    TMonsterRoster roster;
    for (int n = 1; n <= MonsterCount; ++n) {
        TMonster& m = roster[n];
        Fill(m.Name, n);
        // The added 1000 and 2000 give the three texts of a record different contents, so a mix-up
        // of fields is noticed.
        Fill(m.Weapon, n + 1000);
        Fill(m.Death, n + 2000);
        // All four numbers lie outside the 1 to 653834 of the stock table: two are negative, the
        // others above a million. A stock value that lands in the wrong record therefore always
        // differs from what was there.
        m.Strength = -n;
        m.Gold = INT_MIN + n;
        m.ExpPoints = INT_MAX - n;
        m.HitPoints = n * 1000003;
    }
    return roster;
}

// Builds the expected text from the old one: the stock length, the stock characters at the front
// and the old bytes behind them. The stock text must fit the capacity, which the limits in
// tableKeepsEveryRule make sure of.
template <int Capacity>
void ExpectStockText(const ShortString<Capacity>& before, const ShortString<Capacity>& after, std::string_view stock)
{
    auto expected = before;
    expected.length = std::uint8_t(stock.size());
    std::copy(stock.begin(), stock.end(), expected.chars.begin());
    // On a failure this leaves only the helper; Qt Test still marks the running test as failed,
    // and the caller goes on.
    QVERIFY(SameBytes(after, expected));
}

} // namespace

class TestStockMonsters : public QObject {
    Q_OBJECT

private slots:
    void tableKeepsEveryRule();
    void restoreAllIntoEmptyRoster();
    void restoreChangesOnlyItsRecord_data();
    void restoreChangesOnlyItsRecord();
    void restoreOutsideRangeChangesNothing_data();
    void restoreOutsideRangeChangesNothing();
    void restoreKeepsOldCharactersBehindShorterText();
    void restoreTwiceGivesSameBytes();
};

void TestStockMonsters::tableKeepsEveryRule()
{
    const auto& table = StockMonsters();
    for (int n = 1; n <= MonsterCount; ++n) {
        // Records count from 1, the table from 0.
        const StockMonster& row = table[std::size_t(n - 1)];
        const QString where = QStringLiteral("row %1 ").arg(n);
        // The upper limits of 26 and 72 stay below the capacities of 60 and 100, so a stock text
        // is never cut when it is copied into a record.
        const QString name = TextProblem(row.Name, 4, 26);
        const QString weapon = TextProblem(row.Weapon, 4, 26);
        const QString death = TextProblem(row.Death, 26, 72);
        QVERIFY2(name.isEmpty(), qPrintable(where + "name: " + name));
        QVERIFY2(weapon.isEmpty(), qPrintable(where + "weapon: " + weapon));
        QVERIFY2(death.isEmpty(), qPrintable(where + "death: " + death));
        // The upper bound is the largest gold value of level 12, the highest number in the table
        // of ranges.
        for (const std::int32_t value : {row.Strength, row.Gold, row.ExpPoints, row.HitPoints})
            QVERIFY2(value >= 1 && value <= 653834, qPrintable(where + QString::number(value)));
    }

    for (int level = 1; level <= 12; ++level) {
        const int first = (level - 1) * MonstersPerLevel + 1;
        // Level 12 would run from 122 to 132; the minimum stops it at record 131, the last row of
        // the table.
        const int last = std::min(level * MonstersPerLevel, MonsterCount);
        // Takes a pointer to a member, so one loop serves all four numbers. low and high start at
        // the opposite ends of int, and the first row replaces both.
        const auto range = [&](std::int32_t StockMonster::*field) {
            std::int32_t low = INT_MAX, high = INT_MIN;
            for (int n = first; n <= last; ++n) {
                low = std::min(low, table[std::size_t(n - 1)].*field);
                high = std::max(high, table[std::size_t(n - 1)].*field);
            }
            return std::pair{low, high};
        };
        // Ties the slices made here to LevelOf, so the two cannot disagree about where a level
        // begins or ends.
        QCOMPARE(LevelOf(first), level);
        QCOMPARE(LevelOf(last), level);
        const LevelRanges& expected = Levels[level - 1];
        const QByteArray where = "level " + QByteArray::number(level);
        QVERIFY2(range(&StockMonster::Strength) == std::pair(expected.Strength[0], expected.Strength[1]), where);
        QVERIFY2(range(&StockMonster::Gold) == std::pair(expected.Gold[0], expected.Gold[1]), where);
        QVERIFY2(range(&StockMonster::ExpPoints) == std::pair(expected.ExpPoints[0], expected.ExpPoints[1]), where);
        QVERIFY2(range(&StockMonster::HitPoints) == std::pair(expected.HitPoints[0], expected.HitPoints[1]), where);
    }

    for (const FixedRow& fixed : FixedRows) {
        const StockMonster& row = table[std::size_t(fixed.Number - 1)];
        QCOMPARE(row.Strength, fixed.Strength);
        QCOMPARE(row.Gold, fixed.Gold);
        QCOMPARE(row.ExpPoints, fixed.ExpPoints);
        QCOMPARE(row.HitPoints, fixed.HitPoints);
    }
}

// The start-up without a monster file: every record equals its row, and every
// slack byte of the zero-filled roster stays zero.
void TestStockMonsters::restoreAllIntoEmptyRoster()
{
    const TMonsterRoster roster = StockRoster();
    for (int n = 1; n <= MonsterCount; ++n) {
        const StockMonster& row = StockMonsters()[std::size_t(n - 1)];
        // A new record is all zero, so the helper expects zeros behind each stock text.
        const TMonster empty;
        ExpectStockText(empty.Name, roster[n].Name, row.Name);
        ExpectStockText(empty.Weapon, roster[n].Weapon, row.Weapon);
        ExpectStockText(empty.Death, roster[n].Death, row.Death);
        QCOMPARE(roster[n].Strength, row.Strength);
        QCOMPARE(roster[n].Gold, row.Gold);
        QCOMPARE(roster[n].ExpPoints, row.ExpPoints);
        QCOMPARE(roster[n].HitPoints, row.HitPoints);
    }
}

void TestStockMonsters::restoreChangesOnlyItsRecord_data()
{
    QTest::addColumn<int>("fixedRow");
    QTest::newRow("first record") << 0;
    QTest::newRow("record 56") << 1;
    QTest::newRow("last record") << 2;
}

void TestStockMonsters::restoreChangesOnlyItsRecord()
{
    QFETCH(int, fixedRow);
    const FixedRow& fixed = FixedRows[fixedRow];
    // Starts from the filled pattern and not from an empty roster, where a stray write of zeros
    // would go unnoticed.
    const TMonsterRoster before = Patterned();
    TMonsterRoster roster = before;
    LoadDefaultMonster(fixed.Number, roster);

    QCOMPARE(roster[fixed.Number].Strength, fixed.Strength);
    QCOMPARE(roster[fixed.Number].Gold, fixed.Gold);
    QCOMPARE(roster[fixed.Number].ExpPoints, fixed.ExpPoints);
    QCOMPARE(roster[fixed.Number].HitPoints, fixed.HitPoints);
    // A wrong index or a write beyond the record would show in one of the other 130.
    for (int n = 1; n <= MonsterCount; ++n)
        if (n != fixed.Number)
            QVERIFY2(SameBytes(roster[n], before[n]), qPrintable(QString::number(n)));
}

void TestStockMonsters::restoreOutsideRangeChangesNothing_data()
{
    QTest::addColumn<int>("number");
    QTest::newRow("0") << 0;
    QTest::newRow("132") << 132;
    QTest::newRow("-1") << -1;
    // number - 1 would overflow for this value, so the range has to be tested before an index is
    // computed.
    QTest::newRow("smallest int") << INT_MIN;
    QTest::newRow("largest int") << INT_MAX;
}

void TestStockMonsters::restoreOutsideRangeChangesNothing()
{
    QFETCH(int, number);
    const TMonsterRoster before = Patterned();
    TMonsterRoster roster = before;
    LoadDefaultMonster(number, roster);
    QVERIFY(SameBytes(roster, before));
}

// A record with longer texts than its stock row keeps its old characters
// after the new length, and every slack byte beyond them.
void TestStockMonsters::restoreKeepsOldCharactersBehindShorterText()
{
    constexpr int number = 56;
    TMonsterRoster roster = Patterned();
    // Each text is longer than any stock text may be: 40 and 60 against 26, 100 against 72. Old
    // characters are thus sure to remain behind the new ones.
    roster[number].Name.Assign(std::string(40, 'N'));
    roster[number].Weapon.Assign(std::string(60, 'W'));
    roster[number].Death.Assign(std::string(100, 'D'));
    // Taken after the three assignments, so it also holds whatever they left behind the 40th
    // character of the name.
    const TMonster before = roster[number];

    LoadDefaultMonster(number, roster);
    const StockMonster& row = StockMonsters()[number - 1];
    ExpectStockText(before.Name, roster[number].Name, row.Name);
    ExpectStockText(before.Weapon, roster[number].Weapon, row.Weapon);
    ExpectStockText(before.Death, roster[number].Death, row.Death);
    // Position 39 is the last of the 40 old characters, and the next check looks at the first one
    // behind the stock name. Both must survive, since the restore neither clears nor fills the
    // rest.
    QCOMPARE(roster[number].Name.chars[39], 'N');
    QCOMPARE(roster[number].Name.chars[row.Name.size()], 'N');
}

void TestStockMonsters::restoreTwiceGivesSameBytes()
{
    TMonsterRoster roster = Patterned();
    LoadDefaultMonster(77, roster);
    const TMonsterRoster once = roster;
    LoadDefaultMonster(77, roster);
    // Compares the whole roster, so the second restore may not change the old bytes kept by the
    // first, nor any other record.
    QVERIFY(SameBytes(roster, once));
}

// The tests work on rosters in memory and need no application object.
QTEST_APPLESS_MAIN(TestStockMonsters)
#include "tst_stockmonsters.moc"
