// The monster file: its byte layout, short and long files, the existence
// test, the errors of a load, and what the existence test and the load make
// of odd files (FIFOs, devices, unreadable files, links, other users'
// files). Cases about permissions or other users run in a child copy of this
// program ("--child op"), as an unprivileged user when the suite runs as
// root. What a save does to the file beneath (the safe write) is tested with
// the file core, tests/platform/tst_filecore.cpp.

#include "platform/core/Errors.h"
#include "roster/MonsterFile.h"
#include "roster/FileLayout.h"
#include "tests/support/GameDir.h"
#include "tests/support/OddTargets.h"
#include "tests/support/RandomBytes.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QtTest>

#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Plain int forms of the size constants, because the offsets, loop counts and table columns below
// are all int.
constexpr int FileSize = int(MonsterFileSize);
constexpr int Record = int(RecordSize);
// GameFileSize is a separate constant. If it and the roster's file size drift apart, the build
// stops here.
static_assert(GameFileSize == FileSize);

// A view, not a copy: the byte array must outlive the span. The cast gives the decoder unsigned
// bytes, so a length byte of 255 does not turn negative.
std::span<const unsigned char> Span(const QByteArray& bytes)
{
    return {reinterpret_cast<const unsigned char*>(bytes.constData()), std::size_t(bytes.size())};
}

// Decodes in memory, without a file, over a fresh roster. The layout test therefore checks the
// decoding alone, and other tests use this to fill a roster before a load.
TMonsterRoster RosterOf(const QByteArray& image)
{
    TMonsterRoster monsters;
    DecodeRoster(monsters, Span(image));
    return monsters;
}

// Writes four bytes, lowest first: 0x01020304 becomes 04 03 02 01. Going through the unsigned type
// keeps the bit pattern of a negative number, so -1 becomes four bytes of 255.
void PutInt(QByteArray& bytes, int at, std::int32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(std::uint32_t(value) >> (8 * i));
}

// The length byte is given apart from the characters, so a test can store one that does not match
// them. The replacement covers as many bytes as it inserts, so nothing behind it moves; with empty
// chars only the length byte changes.
void PutText(QByteArray& bytes, int at, int lengthByte, const QByteArray& chars)
{
    bytes[at] = char(lengthByte);
    bytes.replace(at + 1, chars.size(), chars);
}

// What a child copy does: one operation on "vmobs.dat" in its working
// directory, its outcome printed on standard output.
int RunChild(const std::string& op)
{
    TMonsterRoster monsters;
    std::string outcome;
    if (op == "exists")
        outcome = MonFileExists(MonsterFile) ? "true" : "false";
    else if (op == "present")
        outcome = MonFileNameTaken(MonsterFile) ? "true" : "false";
    else if (op == "load")
        outcome = ErrorOf([&] { LoadRoster(monsters); });
    else
        return 2;
    std::fputs(outcome.c_str(), stdout);
    // A failed load also ends with 0, because the failure is told in the printed outcome. Status 2
    // is kept for an unknown operation.
    return 0;
}

} // namespace

// Qt Test runs each slot as a test; one ending in _data fills the table whose rows its partner
// runs through. Every test that touches files makes its own GameDir, so no test depends on what
// another left behind.
class TestMonsterFile : public QObject {
    Q_OBJECT

private slots:
    void fieldsLieAtTheirOffsets_data();
    void fieldsLieAtTheirOffsets();
    void unalteredFileComesBackByteForByte();
    void fileSizes_data();
    void fileSizes();
    void existenceTest_data();
    void existenceTest();
    void loadErrors_data();
    void loadErrors();
    void permissions_data();
    void permissions();
    void oddTargets_data();
    void oddTargets();
    void devicesInAPrivateMount_data();
    void devicesInAPrivateMount();
};

void TestMonsterFile::fieldsLieAtTheirOffsets_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("nameLength");
    QTest::addColumn<int>("deathLength");
    QTest::newRow("record 1") << 1 << 5 << 100;
    QTest::newRow("record 56, full name") << 56 << 60 << 0;
    // The capacities are 60 for a name and 100 for a death text, so 255 and 101 are both lengths
    // that the characters cannot fill.
    QTest::newRow("record 131, length bytes above capacity") << 131 << 255 << 101;
}

void TestMonsterFile::fieldsLieAtTheirOffsets()
{
    QFETCH(int, number);
    QFETCH(int, nameLength);
    QFETCH(int, deathLength);
    QByteArray file(FileSize, '\0');
    // Records count from 1 and the file from 0: record 1 starts at byte 0, record 131 at 130 *
    // Record.
    const int at = (number - 1) * Record;
    // A text takes its length byte plus its full capacity, a number four bytes. So the name fills
    // 0 to 60, the two numbers 61 to 68, the weapon 69 to 129, two more numbers 130 to 137, and
    // the death text starts at 138.
    PutText(file, at + 0, nameLength, QByteArray(60, 'n'));
    PutInt(file, at + 61, -number);
    // Four different bytes, so that a wrong byte order cannot pass unnoticed.
    PutInt(file, at + 65, 0x01020304);
    PutText(file, at + 69, 3, "axe");
    PutInt(file, at + 130, INT32_MIN);
    PutInt(file, at + 134, MaxStat);
    PutText(file, at + 138, deathLength, QByteArray(100, 'd'));

    // Copies the record out, because the roster is a temporary that is gone after this line.
    const TMonster m = RosterOf(file)[number];
    // The stored length stays as it was in the file, while Text() stops at the capacity: length
    // 255 gives 60 characters. Were the length itself cut to 60, an unaltered file would not save
    // back unchanged.
    QCOMPARE(int(m.Name.length), nameLength);
    QCOMPARE(m.Name.Text(), std::string(std::size_t(std::min(nameLength, 60)), 'n'));
    QCOMPARE(m.Strength, -number);
    QCOMPARE(m.Gold, 0x01020304);
    QCOMPARE(m.Weapon.Text(), std::string("axe"));
    QCOMPARE(m.ExpPoints, INT32_MIN);
    QCOMPARE(m.HitPoints, MaxStat);
    QCOMPARE(int(m.Death.length), deathLength);
    QCOMPARE(m.Death.Text(), std::string(std::size_t(std::min(deathLength, 100)), 'd'));
}

void TestMonsterFile::unalteredFileComesBackByteForByte()
{
    // Random bytes: slack everywhere, negative numbers, length bytes up to 255.
    QByteArray file = RandomBytes(FileSize, 7);
    // These two lines force the special cases whatever the random bytes hold: record 3 gets a name
    // length above capacity, record 4 a negative strength.
    PutText(file, 2 * Record, 255, "");
    PutInt(file, 3 * Record + 61, -1);
    GameDir game;
    game.Plant(file);

    TMonsterRoster monsters;
    LoadRoster(monsters, game.StdPath());
    SaveRoster(monsters, game.StdPath("copy.dat"));
    QCOMPARE(game.Read("copy.dat"), file);
    SaveRoster(monsters, game.StdPath());
    QCOMPARE(game.Read(), file);
    // The saves must leave no helper file of their own in the directory.
    QCOMPARE(game.Entries(), QStringList({"copy.dat", MonsterFile}));
}

void TestMonsterFile::fileSizes_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("filledBefore");
    // The file ends after the weapon's length byte and ten of its characters.
    const int insideWeaponOf5 = 4 * Record + 69 + 1 + 10;
    // Only the two low bytes of the number are in the file. The load has to join them with the two
    // high bytes the roster already held.
    const int insideStrengthOf4 = 3 * Record + 61 + 2;
    for (bool filled : {false, true}) {
        const char* roster = filled ? ", filled roster" : ", fresh roster";
        QTest::addRow("empty%s", roster) << 0 << filled;
        QTest::addRow("one record%s", roster) << Record << filled;
        QTest::addRow("cut inside record 5's weapon%s", roster) << insideWeaponOf5 << filled;
        QTest::addRow("cut inside record 4's strength%s", roster) << insideStrengthOf4 << filled;
        QTest::addRow("exact%s", roster) << FileSize << filled;
        QTest::addRow("longer%s", roster) << FileSize + 1000 << filled;
    }
}

void TestMonsterFile::fileSizes()
{
    QFETCH(int, size);
    QFETCH(bool, filledBefore);
    const QByteArray before = filledBefore ? OldContents : QByteArray(FileSize, '\0');
    const QByteArray file = RandomBytes(size, 5);
    GameDir game;
    game.Plant(file);

    TMonsterRoster monsters = RosterOf(before);
    LoadRoster(monsters, game.StdPath());
    // Saving is how the test sees every byte of the roster, slack included. It also brings a short
    // or long file to the exact size.
    SaveRoster(monsters, game.StdPath());

    // The file's bytes as far as they go, what the roster held after them.
    const int covered = std::min(size, FileSize);
    // An empty file gives covered = 0 and the roster stays as it was. For the longer file covered
    // is FileSize, so nothing of before is used and the extra 1000 bytes are gone.
    QCOMPARE(game.Read(), file.first(covered) + before.sliced(covered));
}

void TestMonsterFile::existenceTest_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("exists");
    QTest::newRow("monster file") << MonsterFile << true;
    QTest::newRow("empty file") << "empty.dat" << true;
    QTest::newRow("missing file") << "missing.dat" << false;
    QTest::newRow("directory") << "folder" << false;
    QTest::newRow("missing directory on the way") << "nowhere/vmobs.dat" << false;
    QTest::newRow("empty name") << "" << false;
}

void TestMonsterFile::existenceTest()
{
    QFETCH(QString, name);
    QFETCH(bool, exists);
    GameDir game;
    game.Plant(OldContents);
    game.Plant({}, 0644, "empty.dat");
    QDir(game.Dir()).mkdir("folder");
    // The empty name goes in as it is, not through StdPath, so that the existence test really gets
    // an empty string.
    QCOMPARE(MonFileExists(name.isEmpty() ? std::string() : game.StdPath(name)), exists);
}

void TestMonsterFile::loadErrors_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error");
    QTest::newRow("missing file") << "missing.dat" << "File not found";
    QTest::newRow("missing directory on the way") << "nowhere/vmobs.dat" << "File not found";
    // Here a plain file stands where a directory should be. The system has its own error for that,
    // yet the load reports it like a missing file.
    QTest::newRow("file on the way") << "vmobs.dat/vmobs.dat" << "File not found";
    // 21 is EISDIR on Linux, the error for reading a directory as a file.
    QTest::newRow("directory") << "folder" << "I/O error 21";
}

void TestMonsterFile::loadErrors()
{
    QFETCH(QString, name);
    QFETCH(QString, error);
    GameDir game;
    game.Plant(OldContents);
    QDir(game.Dir()).mkdir("folder");
    // The roster starts with other contents than the planted file, so a failed load that had
    // changed part of it would show in check.dat.
    TMonsterRoster monsters = RosterOf(NewContents);
    QCOMPARE(QString::fromStdString(ErrorOf([&] { LoadRoster(monsters, game.StdPath(name)); })), error);
    SaveRoster(monsters, game.StdPath("check.dat"));
    QCOMPARE(game.Read("check.dat"), NewContents);
}

void TestMonsterFile::permissions_data()
{
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("read-only file exists") << 0444 << "exists" << "true";
    QTest::newRow("read-only file loads") << 0444 << "load" << "ok";
    // Mode 0200 leaves only the owner's write permission, so the existence test asks for a file
    // that can be read, not just for one that is there.
    QTest::newRow("unreadable file does not exist") << 0200 << "exists" << "false";
    QTest::newRow("unreadable file does not load") << 0200 << "load" << "File access denied";
}

void TestMonsterFile::permissions()
{
    QFETCH(int, fileMode);
    QFETCH(QString, op);
    QFETCH(QString, outcome);
    GameDir game;
    // The tail makes the file longer than a save would leave it, so a write or a cut by the child
    // would show.
    const QByteArray before = OldContents + "tail";
    game.Plant(before, fileMode);

    QCOMPARE(game.Child(op), outcome);
    // The child is done; the mode is opened up because this process may not be able to read a file
    // of mode 0200 either.
    GameDir::SetMode(game.Path(), 0644);
    QCOMPARE(game.Read(), before);
    QCOMPARE(game.Entries(), QStringList({MonsterFile}));
}

void TestMonsterFile::oddTargets_data()
{
    AddOddTargetRows();
}

// Whatever stands there is present; what does not pass the existence test
// does not load either.
void TestMonsterFile::oddTargets()
{
    QFETCH(int, index);
    const OddTarget& target = OddTargets[index];
    if (target.needsRoot && geteuid() != 0)
        QSKIP("sets up files of other users: runs as root (as in CI)");
    GameDir game;
    target.setUp(game);
    QCOMPARE(game.Child("exists", {}, target.saver), QString(target.exists));
    QCOMPARE(game.Child("present", {}, target.saver), QString("true"));
    // Checked one way only: for a target that passes the existence test, nothing is claimed here
    // about its load.
    if (QString(target.exists) == "false")
        QCOMPARE(game.Child("load", {}, target.saver), QString("File access denied"));
}

void TestMonsterFile::devicesInAPrivateMount_data()
{
    AddOddDeviceRows();
}

void TestMonsterFile::devicesInAPrivateMount()
{
    QFETCH(int, index);
    if (geteuid() != 0)
        QSKIP("makes device nodes in a private mount namespace: runs as root (as in CI)");
    GameDir game;
    // The second output shows that a character device really stood there, so "false" is not merely
    // the answer for a missing file.
    QCOMPARE(OutputsBesideDevice(game, OddDevices[index], {"exists"}),
             QStringList({"false", "character special file", ""}));
    // Seen from outside the private mount, the directory is empty: the device node never reached
    // the real file system.
    QCOMPARE(game.Entries("dev"), QStringList());
}

int main(int argc, char** argv)
{
    // Must come before Qt Test starts, which would read "--child" as an option of its own and
    // print its report into the output the parent compares.
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0)
        return RunChild(argv[2]);
    QCoreApplication app(argc, argv);
    TestMonsterFile test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_monsterfile.moc"
