#pragma once
// The odd things that can stand under the monster file's name (FIFOs,
// devices, links, other users' files, leftovers of killed saves), set up
// once for both sides that meet them: the existence test at start-up and
// the safe write at save.

#include "platform/core/Errors.h"
#include "tests/support/GameDir.h"
#include "tests/support/RandomBytes.h"

#include <QProcess>

#include <exception>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

// The size of a whole monster file, which the contents below have.
inline constexpr int GameFileSize = 31309;
// Two whole monster files of random bytes: what a file held before a save,
// and what the save writes.
inline const QByteArray OldContents = RandomBytes(GameFileSize, 1);
inline const QByteArray NewContents = RandomBytes(GameFileSize, 2);

// What a person would be shown of a file operation (running out of memory
// included), or "ok".
inline std::string ErrorOf(const auto& action)
{
    try {
        action();
        return "ok";
    } catch (const std::exception& e) {
        return ErrorText(e);
    }
}

inline struct stat StatusOf(const QString& path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path), &status) != 0)
        status.st_mode = 0;
    return status;
}

// A process id that no process has any more.
inline QString DeadProcess()
{
    QProcess gone;
    gone.start("true");
    const qint64 process = gone.processId();
    gone.waitForFinished();
    return QString::number(process);
}

// Names beside the monster file that a save by the unprivileged user removes
// (true): its temporary files from dead processes; and names it keeps
// (false): its own of a process that runs (init), others of another pattern,
// and, as root, one of another user and one that names the saver but is
// another user's file (the last two).
inline QStringList StaleNames(bool removed)
{
    static const QString dead = DeadProcess();
    const QString temp = QStringLiteral(".vmobs.dat.");
    const QString saver = QString::number(geteuid() == 0 ? Nobody : geteuid());
    if (removed)
        return {temp + saver + "-" + dead + "-0.tmp", temp + saver + "-" + dead + "-17.tmp"};
    QStringList kept{temp + saver + "-1-0.tmp",
                     temp + saver + "-" + dead + "-0.tmp.keep",
                     temp + saver + "-" + dead + ".tmp",
                     temp + dead + "-0.tmp",
                     temp + "-" + saver + "-" + dead + "-0.tmp",
                     temp + "old",
                     "other." + saver + "-" + dead + "-0.tmp"};
    if (geteuid() == 0)
        kept << temp + QString::number(Stranger) + "-" + dead + "-0.tmp" << temp + saver + "-" + dead + "-1.tmp";
    return kept;
}

// One odd target: what is set up in the game directory, who looks at it and
// saves, what the monster file's existence test and the safe write say, and
// what must hold after the save.
struct OddTarget {
    const char* name;
    bool needsRoot;
    As saver;
    void (*setUp)(const GameDir&);
    const char* exists;
    const char* saved;
    void (*check)(const GameDir&);
};

inline const OddTarget OddTargets[] = {
    {"FIFO: not opened, not replaced", false, As::Unprivileged,
     [](const GameDir& game) { QCOMPARE(::mkfifo(game.StdPath().c_str(), 0666), 0); },
     "false", "File access denied",
     [](const GameDir& game) {
         QVERIFY(S_ISFIFO(StatusOf(game.Path()).st_mode));
         QCOMPARE(game.Entries(), QStringList({GameFile}));
     }},
    {"read-only file saved by root", true, As::Self,
     [](const GameDir& game) { game.Plant(OldContents, 0444); },
     "true", "File access denied",
     [](const GameDir& game) {
         QCOMPARE(game.Read(), OldContents);
         QCOMPARE(int(StatusOf(game.Path()).st_mode & 07777), 0444);
     }},
    {"unreadable file: not found, yet there", false, As::Unprivileged,
     [](const GameDir& game) { game.Plant(OldContents, 0200); },
     "false", "ok",
     [](const GameDir& game) {
         QCOMPARE(int(StatusOf(game.Path()).st_mode & 07777), 0200);
         GameDir::SetMode(game.Path(), 0600);
         QCOMPARE(game.Read(), NewContents);
     }},
    {"another user's 0666 file keeps its owner", true, As::Unprivileged,
     [](const GameDir& game) {
         game.Plant(OldContents, 0666);
         GameDir::SetOwner(game.Path(), Stranger);
         // A second name tells a save in place from a new file.
         QCOMPARE(::link(game.StdPath().c_str(), game.StdPath("inode").c_str()), 0);
     },
     "true", "ok",
     [](const GameDir& game) {
         const struct stat after = StatusOf(game.Path());
         QCOMPARE(after.st_uid, Stranger);
         QCOMPARE(after.st_gid, gid_t(Stranger));
         QCOMPARE(int(after.st_mode & 07777), 0666);
         QCOMPARE(game.Read("inode"), NewContents);
         QCOMPARE(game.Entries(), QStringList({"inode", GameFile}));
     }},
    {"hard link kept by the save in place", false, As::Unprivileged,
     [](const GameDir& game) {
         game.Plant(OldContents + "tail", 0640);
         QCOMPARE(::link(game.StdPath().c_str(), game.StdPath("other.dat").c_str()), 0);
         GameDir::SetMode(game.Dir(), 0555);
     },
     "true", "ok",
     [](const GameDir& game) {
         GameDir::SetMode(game.Dir(), 0755);
         QCOMPARE(StatusOf(game.Path()).st_ino, StatusOf(game.Path("other.dat")).st_ino);
         QCOMPARE(StatusOf(game.Path()).st_nlink, nlink_t(2));
         QCOMPARE(int(StatusOf(game.Path()).st_mode & 07777), 0640);
         QCOMPARE(game.Read("other.dat"), NewContents);
     }},
    {"stale temporary files of dead saves removed, nothing else", false, As::Unprivileged,
     [](const GameDir& game) {
         game.Plant(OldContents);
         for (const QString& name : StaleNames(true) + StaleNames(false))
             game.Plant("x", 0644, name);
         if (geteuid() == 0)
             for (const QString& name : StaleNames(false).last(2))
                 GameDir::SetOwner(game.Path(name), Stranger);
     },
     "true", "ok",
     [](const GameDir& game) {
         QStringList expected = StaleNames(false) << GameFile;
         expected.sort();
         QCOMPARE(game.Entries(), expected);
         QCOMPARE(game.Read(), NewContents);
     }},
    {"link planted by another user in a sticky shared directory refused", true, As::Self,
     [](const GameDir& game) {
         game.Plant(OldContents, 0644, "victim.dat");
         GameDir::SetOwner(game.Path("victim.dat"), 0);
         QVERIFY(QFile::link("victim.dat", game.Path()));
         GameDir::SetOwner(game.Path(), Stranger);
         GameDir::SetMode(game.Dir(), 01777);
     },
     "true", "File access denied",
     [](const GameDir& game) {
         QCOMPARE(game.Read("victim.dat"), OldContents);
         QCOMPARE(game.Entries(), QStringList({"victim.dat", GameFile}));
     }},
    {"link of the directory's owner in a sticky shared directory followed", true, As::Self,
     [](const GameDir& game) {
         game.Plant(OldContents, 0644, "real.dat");
         QVERIFY(QFile::link("real.dat", game.Path()));
         GameDir::SetOwner(game.Path(), Nobody);
         GameDir::SetMode(game.Dir(), 01777);
     },
     "true", "ok", [](const GameDir& game) { QCOMPARE(game.Read("real.dat"), NewContents); }},
    {"another user's link in a directory that is not sticky followed", true, As::Self,
     [](const GameDir& game) {
         game.Plant(OldContents, 0644, "real.dat");
         QVERIFY(QFile::link("real.dat", game.Path()));
         GameDir::SetOwner(game.Path(), Stranger);
         GameDir::SetMode(game.Dir(), 0777);
     },
     "true", "ok", [](const GameDir& game) { QCOMPARE(game.Read("real.dat"), NewContents); }},
};


// The table's rows, for a test's _data function: one "index" each.
inline void AddOddTargetRows()
{
    QTest::addColumn<int>("index");
    for (const OddTarget& target : OddTargets)
        QTest::newRow(target.name) << int(&target - OddTargets);
}

// A device node that the game file can be a link to, with its numbers.
struct OddDevice {
    const char* name;
    const char* node;
    const char* numbers;
};

inline const OddDevice OddDevices[] = {
    {"link to a zero device", "zero", "1 5"},
    {"link to a full device", "full", "1 7"},
};

inline void AddOddDeviceRows()
{
    QTest::addColumn<int>("index");
    for (const OddDevice& device : OddDevices)
        QTest::newRow(device.name) << int(&device - OddDevices);
}

// Runs the child with each of ops in turn while the game file is a link to
// the device node, which a tmpfs over a scratch "dev" folder holds, in a
// mount namespace of its own: the node lives and dies with it, and the
// machine's devices are never near. Returns what each op printed, then the
// node's kind ("character special file"); after it, the folder is empty
// again (root only).
inline QStringList OutputsBesideDevice(const GameDir& game, const OddDevice& device, const QStringList& ops)
{
    QDir(game.Dir()).mkdir("dev");
    const QString dev = game.Path("dev");
    QFile::link(dev + "/" + device.node, game.Path());
    QString script = QStringLiteral("set -e; mount -t tmpfs -o mode=0755 scratch-dev \"$1\"; mknod \"$1/$2\" c $3;");
    for (const QString& op : ops)
        script += " \"$4\" --child " + op + "; echo;";
    script += " stat -c %F \"$1/$2\"";
    QProcess child;
    child.setWorkingDirectory(game.Dir());
    child.start("unshare", {"--mount", "--propagation", "private", "sh", "-c", script, "sh", dev, device.node,
                            device.numbers, GameDir::Program()});
    if (!child.waitForFinished(60000) || child.exitCode() != 0)
        return {"failed: " + QString::fromLocal8Bit(child.readAllStandardError())};
    return QString::fromLocal8Bit(child.readAllStandardOutput()).split('\n');
}
