// The file core: the descriptor (reads and writes where asked, errors), the
// temporary file (named beside its target, gone unless committed) and the
// safe write that never destroys the old file, met through real files:
// errors on the way,
// permissions, a full disk, mode, owner and extended attributes carried
// over, symbolic links, odd targets (FIFOs, devices, bind mounts, other
// users' files, leftovers of killed saves), a file of two hard links, the
// temporary names made in advance by another user, a fault injected at every system
// call of the write, and a large sparse file under a memory limit. Cases
// about permissions, other users or a limit run in a child copy of this
// program ("--child save"), as an unprivileged user when the suite runs as
// root; the fault cases preload a shim (faultshim.cpp) into it.

#include "platform/core/Errors.h"
#include "platform/core/FileDescriptor.h"
#include "platform/core/SafeWrite.h"
#include "platform/core/TempFile.h"
#include "tests/support/GameDir.h"
#include "tests/support/OddTargets.h"
#include "tests/support/RandomBytes.h"
#include "tests/support/ScratchDir.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <span>
#include <string>
#include <vector>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int FileSize = GameFileSize;

std::span<const unsigned char> Span(const QByteArray& bytes)
{
    return {reinterpret_cast<const unsigned char*>(bytes.constData()), std::size_t(bytes.size())};
}

void SaveNewContents(const std::string& fileName)
{
    WriteFileSafely(fileName, Span(NewContents));
}

// Calls fault_arm or fault_disarm of the preloaded shim, if there is one.
void FaultHook(const char* name)
{
    if (auto* hook = reinterpret_cast<void (*)()>(::dlsym(RTLD_DEFAULT, name)))
        hook();
}

// Lets this process have only headroom bytes of address space beyond what it
// holds now. Relative, because a sanitizer's run-time holds terabytes of it
// from the start; a large allocation then fails in either build.
bool LimitAddressSpace(rlim_t headroom)
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return false;
    char line[256];
    unsigned long long kilobytes = 0;
    while (std::fgets(line, sizeof line, status) && std::sscanf(line, "VmSize: %llu kB", &kilobytes) != 1) {
    }
    std::fclose(status);
    const rlimit limit{rlim_t(kilobytes) * 1024 + headroom, rlim_t(kilobytes) * 1024 + headroom};
    return kilobytes > 0 && setrlimit(RLIMIT_AS, &limit) == 0;
}

// What a child copy does: the safe write of NewContents over "vmobs.dat" in
// its working directory, its outcome printed on standard output. It may be
// given "fsize=N" (a file-size limit of N bytes) and "memory=N" (N MiB of
// address space beyond what the child holds).
int RunChild(const std::string& op, const std::vector<std::string>& arguments)
{
    if (op != "save")
        return 2;
    for (const std::string& argument : arguments) {
        const rlim_t value = rlim_t(std::atoll(argument.c_str() + argument.find('=') + 1));
        if (argument.starts_with("fsize=")) {
            const rlimit limit{value, value};
            std::signal(SIGXFSZ, SIG_IGN);
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                return 2;
        } else if (!argument.starts_with("memory=") || !LimitAddressSpace(value << 20)) {
            return 2;
        }
    }
    FaultHook("fault_arm");
    const std::string outcome = ErrorOf([&] { SaveNewContents(GameFile.toStdString()); });
    FaultHook("fault_disarm");
    std::fputs(outcome.c_str(), stdout);
    return 0;
}

} // namespace

class TestFileCore : public QObject {
    Q_OBJECT

private slots:
    void descriptorReadsAndWritesWhereAsked();
    void descriptorErrors_data();
    void descriptorErrors();
    void temporaryFileGoesUnlessCommitted_data();
    void temporaryFileGoesUnlessCommitted();
    void saveErrors_data();
    void saveErrors();
    void permissions_data();
    void permissions();
    void fullDisk_data();
    void fullDisk();
    void modeAndOwnerCarryOver_data();
    void modeAndOwnerCarryOver();
    void symbolicLinks_data();
    void symbolicLinks();
    void oddTargets_data();
    void oddTargets();
    void devicesInAPrivateMount_data();
    void devicesInAPrivateMount();
    void bindMountedFileInAPrivateMount();
    void faultAtEveryCall_data();
    void faultAtEveryCall();
    void rootsLeftoverGivenAwayIsRemoved();
    void fileReplacedAfterTheChecksIsLeftAsItIs();
    void attributesCarryOver_data();
    void attributesCarryOver();
    void hardLinksAreKept();
    void temporaryNamesMadeInAdvanceByAnotherUser();
    void largeSparseFileInPlaceUnderAMemoryLimit_data();
    void largeSparseFileInPlaceUnderAMemoryLimit();
};

// Reads and writes at an offset leave the file position alone; a read past
// the end gets what there is, a read at the end nothing.
void TestFileCore::descriptorReadsAndWritesWhereAsked()
{
    ScratchDir dir;
    auto file = FileDescriptor::Open(dir.StdPath("f"), O_RDWR | O_CREAT | O_EXCL, 0600);
    file.WriteAll("abcdef", 6);
    file.WriteAllAt("XY", 2, 1);
    char buffer[8] = {};
    QCOMPARE(file.ReadUpToAt(buffer, sizeof buffer, 4), std::size_t(2));
    QCOMPARE(QByteArray(buffer, 2), QByteArray("ef"));
    QCOMPARE(file.ReadUpTo(buffer, sizeof buffer), std::size_t(0));  // still at the end of the first write
    file.Truncate(3);
    QCOMPARE(file.Status().st_size, off_t(3));
    FileDescriptor moved = std::move(file);
    QVERIFY(!file.IsOpen());
    QVERIFY(moved.IsOpen());
    moved.Close();
    QVERIFY(!moved.IsOpen());
    QCOMPARE(dir.Read("f"), QByteArray("aXY"));
}

void TestFileCore::descriptorErrors_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("error");
    QTest::newRow("missing file") << "missing" << int(O_RDONLY) << "File not found";
    QTest::newRow("missing directory on the way") << "nowhere/f" << int(O_RDONLY) << "File not found";
    QTest::newRow("existing file, exclusive create") << "f" << int(O_WRONLY | O_CREAT | O_EXCL) << "I/O error 17";
    QTest::newRow("directory for writing") << "folder" << int(O_WRONLY) << "I/O error 21";
}

void TestFileCore::descriptorErrors()
{
    QFETCH(QString, name);
    QFETCH(int, flags);
    QFETCH(QString, error);
    ScratchDir dir;
    QVERIFY(dir.Write("x", "f"));
    QVERIFY(QDir(dir.Path()).mkdir("folder"));
    QCOMPARE(QString::fromStdString(ErrorOf([&] { FileDescriptor::Open(dir.StdPath(name), flags, 0600); })), error);
}

void TestFileCore::temporaryFileGoesUnlessCommitted_data()
{
    QTest::addColumn<bool>("commit");
    QTest::newRow("committed over the target") << true;
    QTest::newRow("given up") << false;
}

// Beside its target under a name that tells who made it, in which process;
// gone again unless committed, and then the target's new contents.
void TestFileCore::temporaryFileGoesUnlessCommitted()
{
    QFETCH(bool, commit);
    ScratchDir dir;
    QVERIFY(dir.Write(OldContents, GameFile));
    const std::string target = dir.StdPath(GameFile);
    QCOMPARE(DirectoryOf(target), dir.StdPath() + "/");
    QCOMPARE(DirectoryOf("vmobs.dat"), std::string());
    {
        TempFile temp(target, 0600);
        const QStringList entries = dir.Entries();
        QCOMPARE(entries.size(), 2);
        QVERIFY2(entries.first().startsWith(QStringLiteral(".vmobs.dat.%1-%2-").arg(geteuid()).arg(getpid()))
                     && entries.first().endsWith(".tmp"),
                 qPrintable(entries.first()));
        temp.File().WriteAll(NewContents.constData(), std::size_t(NewContents.size()));
        if (commit)
            temp.CommitOver();
    }
    QCOMPARE(dir.Entries(), QStringList({GameFile}));
    QCOMPARE(dir.Read(GameFile), commit ? NewContents : OldContents);
}

void TestFileCore::saveErrors_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error");
    QTest::newRow("missing directory on the way") << "nowhere/vmobs.dat" << "File not found";
    QTest::newRow("file on the way") << "vmobs.dat/vmobs.dat" << "File not found";
    QTest::newRow("directory in the file's place") << "folder" << "I/O error 21";
}

void TestFileCore::saveErrors()
{
    QFETCH(QString, name);
    QFETCH(QString, error);
    GameDir game;
    game.Plant(OldContents);
    QDir(game.Dir()).mkdir("folder");
    QCOMPARE(QString::fromStdString(ErrorOf([&] { SaveNewContents(game.StdPath(name)); })), error);
    QCOMPARE(game.Read(), OldContents);
    QCOMPARE(game.Entries(), QStringList({"folder", GameFile}));
    QCOMPARE(game.Entries("folder"), QStringList());
}

void TestFileCore::permissions_data()
{
    QTest::addColumn<int>("fileMode"); // -1: no file
    QTest::addColumn<int>("dirMode");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("fileAfter"); // "old", "new" or "none"
    QTest::newRow("read-only file refuses the save") << 0444 << 0755 << "File access denied" << "old";
    QTest::newRow("read-only file in a read-only directory refuses the save")
        << 0444 << 0555 << "File access denied" << "old";
    QTest::newRow("writable file in a read-only directory is saved in place") << 0644 << 0555 << "ok" << "new";
    QTest::newRow("read-only directory takes no new file") << -1 << 0555 << "File access denied" << "none";
    QTest::newRow("writable directory takes a new file") << -1 << 0755 << "ok" << "new";
}

void TestFileCore::permissions()
{
    QFETCH(int, fileMode);
    QFETCH(int, dirMode);
    QFETCH(QString, outcome);
    QFETCH(QString, fileAfter);
    GameDir game;
    // Longer than a monster file: a save in place must cut the rest off.
    const QByteArray before = OldContents + "tail";
    if (fileMode >= 0)
        game.Plant(before, fileMode);
    GameDir::SetMode(game.Dir(), dirMode);

    QCOMPARE(game.Child("save"), outcome);
    GameDir::SetMode(game.Path(), 0644);
    const QMap<QString, QByteArray> contents{{"old", before}, {"new", NewContents}, {"none", "<unreadable>"}};
    QCOMPARE(game.Read(), contents[fileAfter]);
    QCOMPARE(game.Entries(), fileAfter == "none" ? QStringList() : QStringList({GameFile}));
}

void TestFileCore::fullDisk_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::addColumn<int>("oldSize");
    QTest::addColumn<QString>("sizeLimit");
    QTest::addColumn<QString>("outcome");
    for (const bool inPlace : {false, true}) {
        const char* path = inPlace ? "in place" : "new file";
        QTest::addRow("%s: no room for the first write", path) << inPlace << FileSize << "0" << "I/O error 27";
        QTest::addRow("%s: short write in the middle", path) << inPlace << FileSize << "10000" << "I/O error 27";
        QTest::addRow("%s: one byte short", path)
            << inPlace << FileSize << QString::number(FileSize - 1) << "I/O error 27";
        QTest::addRow("%s: a shorter file, room for part of the new one", path)
            << inPlace << 10000 << "16384" << "I/O error 27";
        QTest::addRow("%s: just enough room", path) << inPlace << FileSize << QString::number(FileSize) << "ok";
    }
}

void TestFileCore::fullDisk()
{
    QFETCH(bool, inPlace);
    QFETCH(int, oldSize);
    QFETCH(QString, sizeLimit);
    QFETCH(QString, outcome);
    GameDir game;
    const QByteArray old = OldContents.first(oldSize);
    game.Plant(old);
    if (inPlace)
        GameDir::SetMode(game.Dir(), 0555);
    QCOMPARE(game.Child("save", {"fsize=" + sizeLimit}), outcome);
    QCOMPARE(game.Read(), outcome == "ok" ? NewContents : old);
    GameDir::SetMode(game.Dir(), 0755);
    QCOMPARE(game.Entries(), QStringList({GameFile}));
}

void TestFileCore::modeAndOwnerCarryOver_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("owner only") << 0600;
    QTest::newRow("group reads") << 0640;
    QTest::newRow("others read, group does not") << 0604;
    QTest::newRow("everyone writes") << 0666;
    QTest::newRow("executable") << 0751;
    QTest::newRow("set-id bits") << 06750;
}

void TestFileCore::modeAndOwnerCarryOver()
{
    QFETCH(int, mode);
    GameDir game;
    game.Plant(OldContents, mode);
    GameDir::SetMode(game.Path(), mode);  // again: giving the file away cleared the set-id bits
    struct stat before {};
    QCOMPARE(::stat(game.StdPath().c_str(), &before), 0);

    SaveNewContents(game.StdPath());
    struct stat after {};
    QCOMPARE(::stat(game.StdPath().c_str(), &after), 0);
    QCOMPARE(int(after.st_mode & 07777), mode);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    QCOMPARE(game.Read(), NewContents);
}

void TestFileCore::symbolicLinks_data()
{
    // "@" stands for the game directory. The link is "vmobs.dat"; "hop", when
    // given, is a second link on the way.
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("hop");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("relative link") << "data/real.dat" << "" << "data/real.dat" << true;
    QTest::newRow("absolute link") << "@/data/real.dat" << "" << "data/real.dat" << true;
    QTest::newRow("link to a link") << "data/hop" << "real.dat" << "data/real.dat" << true;
    // A link that leads nowhere is refused: no file is made where it points.
    QTest::newRow("link to a missing file") << "data/real.dat" << "" << "data/real.dat" << false;
    QTest::newRow("absolute link to a missing file") << "@/data/real.dat" << "" << "data/real.dat" << false;
    QTest::newRow("link to a link to a missing file") << "data/hop" << "real.dat" << "data/real.dat" << false;
    QTest::newRow("link into a missing directory") << "data/gone/real.dat" << "" << "data/gone/real.dat" << false;
}

void TestFileCore::symbolicLinks()
{
    QFETCH(QString, link);
    QFETCH(QString, hop);
    QFETCH(QString, target);
    QFETCH(bool, targetExists);
    GameDir game;
    QDir(game.Dir()).mkdir("data");
    link.replace("@", game.Dir());
    QVERIFY(QFile::link(link, game.Path()));
    if (!hop.isEmpty())
        QCOMPARE(::symlink(QFile::encodeName(hop), QFile::encodeName(game.Path("data/hop"))), 0);
    if (targetExists)
        game.Plant(OldContents, 0640, target);

    QCOMPARE(ErrorOf([&] { SaveNewContents(game.StdPath()); }),
             std::string(targetExists ? "ok" : "File access denied"));
    char text[4096] = {};
    QCOMPARE(::readlink(game.StdPath().c_str(), text, sizeof text - 1), qsizetype(link.toLocal8Bit().size()));
    QCOMPARE(QString::fromLocal8Bit(text), link);
    QCOMPARE(game.Read(target), targetExists ? NewContents : QByteArray("<unreadable>"));
    QCOMPARE(game.Entries(), QStringList({"data", GameFile}));
    QStringList data = hop.isEmpty() ? QStringList() : QStringList({"hop"});
    if (targetExists)
        data << "real.dat";
    QCOMPARE(game.Entries("data"), data);
}

void TestFileCore::oddTargets_data()
{
    AddOddTargetRows();
}

void TestFileCore::oddTargets()
{
    QFETCH(int, index);
    const OddTarget& target = OddTargets[index];
    if (target.needsRoot && geteuid() != 0)
        QSKIP("sets up files of other users: runs as root (as in CI)");
    GameDir game;
    target.setUp(game);
    QCOMPARE(game.Child("save", {}, target.saver), QString(target.saved));
    target.check(game);
}

void TestFileCore::devicesInAPrivateMount_data()
{
    AddOddDeviceRows();
}

void TestFileCore::devicesInAPrivateMount()
{
    QFETCH(int, index);
    if (geteuid() != 0)
        QSKIP("makes device nodes in a private mount namespace: runs as root (as in CI)");
    GameDir game;
    QCOMPARE(OutputsBesideDevice(game, OddDevices[index], {"save"}),
             QStringList({"File access denied", "character special file", ""}));
    // Outside the namespace the directory was never anything but empty.
    QCOMPARE(game.Entries("dev"), QStringList());
}

// A vmobs.dat bound over from elsewhere (a game in a container) cannot be
// renamed over: it is rewritten in place, and the file it stands for takes
// the new contents.
void TestFileCore::bindMountedFileInAPrivateMount()
{
    if (geteuid() != 0)
        QSKIP("binds a file in a private mount namespace: runs as root (as in CI)");
    GameDir game;
    game.Plant(OldContents);
    QVERIFY(QDir(game.Dir()).mkdir("store"));
    const QString stored = game.Path("store/" + GameFile);
    QVERIFY(QFile::copy(game.Path(), stored));
    const QString script = QStringLiteral("set -e; mount --bind \"$1\" \"$2\"; \"$3\" --child save");
    QProcess child;
    child.setWorkingDirectory(game.Dir());
    child.start("unshare", {"--mount", "--propagation", "private", "sh", "-c", script, "sh", stored, game.Path(),
                            GameDir::Program()});
    QVERIFY(child.waitForFinished(60000));
    QVERIFY2(child.exitCode() == 0, child.readAllStandardError().constData());
    QCOMPARE(QString::fromLocal8Bit(child.readAllStandardOutput()), QString("ok"));
    QCOMPARE(game.Read("store/" + GameFile), NewContents);
    QCOMPARE(game.Read(), OldContents);  // under the mount, untouched
    QCOMPARE(game.Entries(), QStringList({"store", GameFile}));
}

namespace {

// What a fault run starts from: an old file shorter than a monster file (a
// save in place must give its size back too) or longer (it must give its
// tail back), in a directory that takes new files or, for the save in
// place, none.
// The old file is its owner's alone, so that what a killed save leaves
// behind shows whether the new contents were open to others meanwhile.
void PrepareFaultRun(const GameDir& game, bool inPlace, const QByteArray& old)
{
    game.Plant(old, 0600);
    if (inPlace)
        GameDir::SetMode(game.Dir(), 0555);
}

QStringList FaultEnvironment(const QString& plan)
{
    QStringList env{"LD_PRELOAD=" + ReachableByChild(FAULT_SHIM), "FAULT_PLAN=" + plan};
    // The sanitizers' run-time wants to be first, and is in the program.
    const QString asan = qEnvironmentVariable("ASAN_OPTIONS");
    env << "ASAN_OPTIONS=" + asan + (asan.isEmpty() ? "" : ":") + "verify_asan_link_order=0";
    return env;
}

// The system calls of a clean save, in order, as the shim counted them.
QStringList SaveCalls(bool inPlace, const QByteArray& old, As saver = As::Unprivileged)
{
    QTemporaryDir traceDir;
    ::chmod(QFile::encodeName(traceDir.path()), 0777);
    const QString trace = traceDir.path() + "/trace";
    GameDir game;
    PrepareFaultRun(game, inPlace, old);
    const ChildEnd end = game.Spawn("save", {}, saver, FaultEnvironment("count") << "FAULT_TRACE=" + trace);
    GameDir::SetMode(game.Dir(), 0755);
    if (end.killed || end.output != "ok")
        return {"clean save failed: " + end.output};
    QFile file(trace);
    if (!file.open(QIODevice::ReadOnly))
        return {"no trace"};
    return QString::fromLatin1(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

} // namespace

void TestFileCore::faultAtEveryCall_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::addColumn<QByteArray>("old");
    QTest::addColumn<QString>("plan");
    QTest::addColumn<int>("error");  // 0: the save may succeed
    QTest::addColumn<bool>("tailLeft");  // a kill leaves the new records and the old tail
    const QByteArray shorter = OldContents.first(10000);
    const QByteArray longer = OldContents + RandomBytes(1000, 3);
    const QStringList canFillUp{"write", "pwrite", "fallocate", "fsetxattr", "fsync", "close"};
    for (const bool inPlace : {false, true}) {
        for (const QByteArray& old : {shorter, longer}) {
            const QString start = QStringLiteral("%1, old file of %2 bytes")
                                      .arg(inPlace ? "in place" : "new file")
                                      .arg(old.size());
            const QStringList calls = SaveCalls(inPlace, old);
            if (calls.size() < 5) {
                QTest::addRow("%s: %s", qPrintable(start), qPrintable(calls.join(' '))) << inPlace << old << "none" << -1 << false;
                continue;
            }
            for (int n = 1; n <= calls.size(); ++n) {
                const QString call = QStringLiteral("%1, call %2 (%3)").arg(start).arg(n).arg(calls[n - 1]);
                QList<int> errors{EIO};
                if (canFillUp.contains(calls[n - 1]))
                    errors << ENOSPC << EDQUOT;
                for (const int error : errors)
                    QTest::addRow("%s fails with %d", qPrintable(call), error)
                        << inPlace << old << QStringLiteral("fail:%1:%2").arg(n).arg(error) << error << false;
                if (calls[n - 1].endsWith("write"))
                    QTest::addRow("%s is short", qPrintable(call)) << inPlace << old << QStringLiteral("short:%1").arg(n) << 0
                                                    << false;
                // A save in place that is killed after writing over a longer
                // file and before cutting it to size leaves the new records
                // with the old tail after them, which a load ignores.
                const bool tailLeft = inPlace && old.size() > FileSize && n > calls.lastIndexOf("pwrite") + 1
                                      && n <= calls.lastIndexOf("ftruncate") + 1;
                QTest::addRow("%s: killed before it", qPrintable(call))
                    << inPlace << old << QStringLiteral("kill:%1").arg(n) << 0 << tailLeft;
                // A disk gone bad fails the putting back as well.
                if (inPlace)
                    QTest::addRow("%s and every call after it fail", qPrintable(call))
                        << inPlace << old << QStringLiteral("failfrom:%1:%2").arg(n).arg(EIO) << EIO << false;
            }
        }
    }
}

void TestFileCore::faultAtEveryCall()
{
    QFETCH(bool, inPlace);
    QFETCH(QByteArray, old);
    QFETCH(QString, plan);
    QFETCH(int, error);
    QFETCH(bool, tailLeft);
    QVERIFY2(error >= 0, "the clean save could not be counted");
    GameDir game;
    PrepareFaultRun(game, inPlace, old);
    const ChildEnd end = game.Spawn("save", {}, As::Unprivileged, FaultEnvironment(plan));
    const QByteArray after = game.Read();
    const QString failed = QString::fromStdString(EInOutError::MessageFor(error));
    if (plan.startsWith("kill")) {
        QVERIFY(end.killed);
        if (tailLeft)
            QCOMPARE(after, NewContents + old.sliced(FileSize));
        else
            QVERIFY2(after == old || after == NewContents, qPrintable(QStringLiteral("%1 bytes").arg(after.size())));
        for (const QString& left : game.Entries()) {
            struct stat status;
            QVERIFY(::stat(QFile::encodeName(game.Dir() + "/" + left), &status) == 0);
            QVERIFY2((status.st_mode & 077) == 0, qPrintable(left + " is open to others"));
        }
        // The next save clears up what the killed one left behind.
        QCOMPARE(game.Child("save"), QString("ok"));
    } else if (plan.startsWith("failfrom") && end.output != failed && end.output != "ok") {
        // Only when the old contents could not be put back may the file
        // differ, and then the error says so.
        QVERIFY2(end.output.startsWith(failed + "; vmobs.dat could not be put back"), qPrintable(end.output));
    } else if (end.output == "ok") {
        QCOMPARE(after, NewContents);
    } else {
        QCOMPARE(end.output, failed);
        QVERIFY2(after == old, qPrintable(QStringLiteral("%1 bytes").arg(after.size())));
    }
    GameDir::SetMode(game.Dir(), 0755);
    QCOMPARE(game.Entries(), QStringList({GameFile}));
    if (plan.startsWith("kill"))
        QCOMPARE(game.Read(), NewContents);
}

// Another program's save renames its file over vmobs.dat after this save's
// checks, just before its own rename (the shim does it, between two calls):
// the save sees that the name stands for another file now and refuses,
// leaving that file as it is and nothing beside it.
void TestFileCore::fileReplacedAfterTheChecksIsLeftAsItIs()
{
    const QStringList calls = SaveCalls(false, OldContents);
    const qsizetype look = calls.lastIndexOf("fstatat"), rename = calls.lastIndexOf("renameat");
    QVERIFY2(look > 0 && rename > look && rename - look <= 2, qPrintable(calls.join(' ')));
    GameDir game;
    PrepareFaultRun(game, false, OldContents);
    const QByteArray theirs = RandomBytes(FileSize, 9);
    game.Plant(theirs, 0644, "swap.dat");
    // Just before the last look at the name (call look + 1, counted from 1).
    const ChildEnd end = game.Spawn("save", {}, As::Unprivileged, FaultEnvironment(QStringLiteral("swap:%1").arg(look + 1)));
    QCOMPARE(end.output, QString("File access denied"));
    QCOMPARE(game.Read(), theirs);
    QCOMPARE(game.Entries(), QStringList({GameFile}));
}

// Root's save gives the temporary file to the old file's owner before the
// rename; killed there, it leaves a file that is no longer root's. Its name
// says root made it, so root's next save removes it.
void TestFileCore::rootsLeftoverGivenAwayIsRemoved()
{
    if (geteuid() != 0)
        QSKIP("root saves another user's file: runs as root (as in CI)");
    const QStringList calls = SaveCalls(false, OldContents, As::Self);
    QVERIFY2(calls.contains("fchown") && calls.contains("renameat"), qPrintable(calls.join(' ')));
    GameDir game;
    PrepareFaultRun(game, false, OldContents);
    const QString kill = QStringLiteral("kill:%1").arg(calls.indexOf("renameat") + 1);
    QVERIFY(game.Spawn("save", {}, As::Self, FaultEnvironment(kill)).killed);
    const QStringList left = game.Entries();
    QCOMPARE(left.size(), 2);
    QVERIFY2(left.first().startsWith(".vmobs.dat.0-"), qPrintable(left.first()));
    QCOMPARE(StatusOf(game.Path(left.first())).st_uid, Nobody);
    QCOMPARE(game.Read(), OldContents);

    QCOMPARE(game.Child("save", {}, As::Self), QString("ok"));
    QCOMPARE(game.Entries(), QStringList({GameFile}));
    QCOMPARE(StatusOf(game.Path()).st_uid, Nobody);
}

namespace {

// One case of the extended attributes: shell commands that give vmobs.dat
// (or its directory) attributes, who saves, a fault plan for the save ("" for
// none), whether the file is then rewritten in place rather than replaced,
// and text that its attributes must show afterwards.
struct AttributeCase {
    const char* name;
    const char* setUp;
    As saver;
    const char* plan;
    bool inPlace;
    const char* shows;
};

const AttributeCase AttributeCases[] = {
    {"ACL entry of another user", "setfacl -m u:1000:rw- vmobs.dat", As::Unprivileged, "", false, "user:1000:rw-"},
    {"ACL with a mask narrower than its entries", "setfacl -m u:1000:rwx,g::rw-,m::r-- vmobs.dat", As::Unprivileged, "",
     false, "user:1000:rwx\t#effective:r--"},
    {"user attribute", "setfattr -n user.origin -v hand-edited vmobs.dat", As::Unprivileged, "", false, "user.origin="},
    {"ACL and user attribute of another user's file saved by root",
     "setfacl -m u:1000:rw- vmobs.dat; setfattr -n user.origin -v hand-edited vmobs.dat", As::Self, "", false,
     "user:1000:rw-"},
    // The new file would take the default ACL, and with the old mode its
    // entries would come into force.
    {"the directory's default ACL not given to a file without an ACL", "setfacl -d -m u:1000:rwx .", As::Unprivileged,
     "", false, "other::r--"},
    {"an attribute that the new file cannot take: saved in place",
     "setfacl -m u:1000:rw- vmobs.dat; setfattr -n user.origin -v hand-edited vmobs.dat", As::Unprivileged,
     "failname:fsetxattr:28", true, "user.origin="},
};

// Sets up and saves vmobs.dat in the working directory, printing its
// attributes, inode and contents' hash before, the save's outcome, and the
// same after, each part closed by "---". Arguments: "tmpfs" to work on a
// tmpfs mounted over the directory (in a private mount namespace), the
// set-up commands, the owner of the directory and file there, and the
// command of the child. Exit status 77: the file system keeps no ACLs or
// user attributes.
const char* const AttributeScript = R"(set -e
if [ "$1" = tmpfs ]; then
    cp vmobs.dat ../old.dat
    mount -t tmpfs -o mode=0755 scratch-game "$PWD"
    cd "$PWD"
    mv ../old.dat vmobs.dat
    chown "$3" . vmobs.dat
fi
touch .probe
if ! setfacl -m u:1000:r-- .probe 2>/dev/null || ! setfattr -n user.probe -v 1 .probe 2>/dev/null; then
    rm .probe
    exit 77
fi
rm .probe
eval "$2"
dump() {
    getfacl -cpn vmobs.dat
    getfattr -d -m - -e hex vmobs.dat | grep -v '^#' || true
    stat -c %i vmobs.dat
    md5sum <vmobs.dat
    echo ---
}
dump
shift 3
"$@" --child save
echo
echo ---
dump
)";

QString Md5Line(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()) + "  -";
}

} // namespace

void TestFileCore::attributesCarryOver_data()
{
    QTest::addColumn<int>("index");
    for (const AttributeCase& c : AttributeCases)
        QTest::newRow(c.name) << int(&c - AttributeCases);
}

void TestFileCore::attributesCarryOver()
{
    QFETCH(int, index);
    const AttributeCase& c = AttributeCases[index];
    if (c.saver == As::Self && geteuid() != 0)
        QSKIP("root saves another user's file: runs as root (as in CI)");
    QStringList child = GameDir::ChildCommand(c.saver);
    if (*c.plan)
        child = QStringList("env") + FaultEnvironment(c.plan) + child;
    // On the scratch file system; where that keeps no ACLs or user
    // attributes, on a tmpfs in a private mount namespace.
    QStringList parts;
    for (const bool tmpfs : {false, true}) {
        if (tmpfs && geteuid() != 0)
            break;
        GameDir game;
        game.Plant(OldContents);
        QStringList args = QStringList{"sh", "-c", AttributeScript, "sh", tmpfs ? "tmpfs" : "here", c.setUp,
                                       QStringLiteral("%1:%1").arg(Nobody)}
                           + child;
        if (tmpfs)
            args = QStringList{"unshare", "--mount", "--propagation", "private"} + args;
        QProcess script;
        script.setWorkingDirectory(game.Dir());
        script.start(args.takeFirst(), args);
        QVERIFY(script.waitForFinished(60000));
        if (script.exitCode() == 77)
            continue;
        QVERIFY2(script.exitCode() == 0, script.readAllStandardError().constData());
        parts = QString::fromLocal8Bit(script.readAllStandardOutput()).split("---\n");
        break;
    }
    if (parts.isEmpty())
        QSKIP("neither the scratch file system nor a tmpfs here keeps ACLs and user attributes");
    QCOMPARE(parts.size(), 4);
    QCOMPARE(parts[1], QString("ok\n"));
    QStringList before = parts[0].split('\n', Qt::SkipEmptyParts);
    QStringList after = parts[2].split('\n', Qt::SkipEmptyParts);
    QCOMPARE(before.takeLast(), Md5Line(OldContents));
    QCOMPARE(after.takeLast(), Md5Line(NewContents));
    QCOMPARE(after.takeLast() == before.takeLast(), c.inPlace);  // the inode
    QCOMPARE(after, before);
    QVERIFY2(after.join('\n').contains(c.shows), qPrintable(after.join('\n')));
}

// A file of two names is rewritten in place: both names keep one file, with
// the new contents.
void TestFileCore::hardLinksAreKept()
{
    GameDir game;
    game.Plant(OldContents, 0640);
    QCOMPARE(::link(QFile::encodeName(game.Path()), QFile::encodeName(game.Path("backup.dat"))), 0);
    const struct stat before = StatusOf(game.Path());
    QCOMPARE(game.Child("save"), QString("ok"));
    const struct stat after = StatusOf(game.Path());
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_nlink, nlink_t(2));
    QCOMPARE(StatusOf(game.Path("backup.dat")).st_ino, before.st_ino);
    QCOMPARE(game.Read(), NewContents);
    QCOMPARE(int(after.st_mode & 07777), 0640);
    QCOMPARE(game.Entries(), QStringList({"backup.dat", GameFile}));
}

// In a folder that anyone may write, another user has made, in advance, the
// temporary names that a save of this process would once have tried. They
// are not the save's to use or remove, and do not stand in its way.
void TestFileCore::temporaryNamesMadeInAdvanceByAnotherUser()
{
    GameDir game;
    game.Plant(OldContents);
    GameDir::SetMode(game.Dir(), 01777);
    QStringList planted;
    for (int n = 0; n < 1000; ++n) {
        const QString name = QStringLiteral(".vmobs.dat.%1-%2-%3.tmp").arg(geteuid()).arg(getpid()).arg(n);
        game.Plant("planted", 0644, name);
        if (geteuid() == 0)
            GameDir::SetOwner(game.Path(name), Stranger);
        planted << name;
    }
    QCOMPARE(ErrorOf([&] { SaveNewContents(game.StdPath()); }), std::string("ok"));
    QCOMPARE(game.Read(), NewContents);
    QCOMPARE(game.Entries().size(), planted.size() + 1);
    QCOMPARE(game.Read(planted.last()), QByteArray("planted"));
}

void TestFileCore::largeSparseFileInPlaceUnderAMemoryLimit_data()
{
    QTest::addColumn<QString>("fileSizeLimit");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("saved") << "" << "ok";
    QTest::newRow("a write fails part-way: put back, the tail untouched") << "16384" << "I/O error 27";
}

// A 2 GiB vmobs.dat, mostly a hole, in a directory that takes no new file,
// saved with 64 MiB of address space to spare: only what the new contents
// overwrite is kept aside.
void TestFileCore::largeSparseFileInPlaceUnderAMemoryLimit()
{
    QFETCH(QString, fileSizeLimit);
    QFETCH(QString, outcome);
    constexpr qint64 Large = qint64(2) << 30;
    GameDir game;
    game.Plant(OldContents);
    {
        QFile file(game.Path());
        QVERIFY(file.open(QIODevice::ReadWrite) && file.seek(Large - 4) && file.write("tail") == 4);
    }
    GameDir::SetMode(game.Dir(), 0555);
    QStringList arguments{"memory=64"};
    if (!fileSizeLimit.isEmpty())
        arguments << "fsize=" + fileSizeLimit;
    QCOMPARE(game.Child("save", arguments), outcome);
    GameDir::SetMode(game.Dir(), 0755);

    QFile file(game.Path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    if (outcome == "ok") {
        QCOMPARE(file.readAll(), NewContents);
        return;
    }
    QCOMPARE(file.size(), Large);
    QCOMPARE(file.read(FileSize), OldContents);
    QVERIFY(file.seek(Large - 4));
    QCOMPARE(file.read(4), QByteArray("tail"));
    // Nothing was written into the hole.
    QVERIFY2(StatusOf(game.Path()).st_blocks * 512 < 1024 * 1024,
             qPrintable(QString::number(StatusOf(game.Path()).st_blocks)));
}

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0)
        return RunChild(argv[2], std::vector<std::string>(argv + 3, argv + argc));
    QCoreApplication app(argc, argv);
    TestFileCore test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_filecore.moc"
