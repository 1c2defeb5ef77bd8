// The numbering of the roster: which level a record belongs to and where
// Previous and Next go from it.

#include "roster/Monster.h"

#include <QTest>

class TestRoster : public QObject {
    Q_OBJECT
private slots:
    void numbering_data();
    void numbering();
    void freshRosterIsEmpty();
};

// The levels fit (number - 1) / 11 + 1: record 121 gives 120 / 11 = 10, so level 11, and record
// 122 gives level 12. With 131 records the last level has ten. Previous and Next form a ring, so 1
// and 131 are neighbours.
void TestRoster::numbering_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("previous");
    QTest::addColumn<int>("next");
    QTest::newRow("first record") << 1 << 1 << 131 << 2;
    QTest::newRow("second") << 2 << 1 << 1 << 3;
    QTest::newRow("last of level 1") << 11 << 1 << 10 << 12;
    QTest::newRow("first of level 2") << 12 << 2 << 11 << 13;
    QTest::newRow("last of level 11") << 121 << 11 << 120 << 122;
    QTest::newRow("first of level 12") << 122 << 12 << 121 << 123;
    QTest::newRow("next to last") << 130 << 12 << 129 << 131;
    QTest::newRow("last record, on level 12 of ten") << 131 << 12 << 130 << 1;
}

void TestRoster::numbering()
{
    QFETCH(int, number);
    // QTEST compares the result with the named column of the current row.
    QTEST(LevelOf(number), "level");
    QTEST(PreviousRecord(number), "previous");
    QTEST(NextRecord(number), "next");
}

void TestRoster::freshRosterIsEmpty()
{
    const TMonsterRoster roster;
    for (int n = 1; n <= MonsterCount; ++n) {
        const TMonster& monster = roster[n];
        QVERIFY(monster.Name.Empty() && monster.Weapon.Empty() && monster.Death.Empty());
        // The bitwise or is 0 only when all four numbers are 0, so one comparison covers them.
        QCOMPARE(monster.Strength | monster.Gold | monster.ExpPoints | monster.HitPoints, 0);
    }
}

QTEST_APPLESS_MAIN(TestRoster)
#include "tst_roster.moc"
