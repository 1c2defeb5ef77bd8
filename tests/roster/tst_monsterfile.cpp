// The monster file's POSIX cases: what the existence test and the load make
// of permissions and odd files (FIFOs, devices, unreadable files, links,
// other users' files). Each runs in a child copy of this program ("--child
// op"), as an unprivileged user when the suite runs as root, in a game
// directory of tests/support/GameDir.h, which the file core's test shares.
// The file's layout, sizes, existence test and load errors on both systems:
// tests/core/tst_core_monsterfile.cpp. What a save does to the file beneath
// (the safe write) is tested with the file core, tests/platform/tst_filecore.cpp.

#include "platform/core/Errors.h"
#include "roster/MonsterFile.h"
#include "tests/support/GameDir.h"
#include "tests/support/OddTargets.h"

#include <QCoreApplication>
#include <QtTest>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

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

class TestMonsterFile : public QObject {
    Q_OBJECT

private slots:
    void permissions_data();
    void permissions();
    void oddTargets_data();
    void oddTargets();
    void devicesInAPrivateMount_data();
    void devicesInAPrivateMount();
};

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
