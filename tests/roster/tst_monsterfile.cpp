// The monster file: its byte layout, short and long files, the existence test,
// and a save that never destroys the old file: odd targets (FIFOs, devices,
// links, other users' files), and a fault injected at every system call of
// the save. Cases about permissions, other users or a file-size limit run in
// a child copy of this program ("--child"), as an unprivileged user when the
// suite runs as root; the fault cases preload a shim (faultshim.cpp) into it.

#include "platform/core/Errors.h"
#include "roster/MonsterFile.h"
#include "roster/MonsterLayout.h"
#include "tests/support/RandomBytes.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <span>
#include <string>
#include <vector>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t Nobody = 65534;
// A user of no account, owner of "another user's" files.
constexpr uid_t Stranger = 4242;
constexpr int FileSize = int(MonsterFileSize);
constexpr int Record = int(RecordSize);

std::span<const unsigned char> Span(const QByteArray& bytes)
{
    return {reinterpret_cast<const unsigned char*>(bytes.constData()), std::size_t(bytes.size())};
}

// Two whole monster files of random bytes: what a file held before a save,
// and the image of the roster that the save cases write.
const QByteArray OldContents = RandomBytes(FileSize, 1);
const QByteArray NewContents = RandomBytes(FileSize, 2);

TMonsterRoster RosterOf(const QByteArray& image)
{
    TMonsterRoster monsters;
    DecodeRoster(monsters, Span(image));
    return monsters;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll();
}

void PutInt(QByteArray& bytes, int at, std::int32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(std::uint32_t(value) >> (8 * i));
}

void PutText(QByteArray& bytes, int at, int lengthByte, const QByteArray& chars)
{
    bytes[at] = char(lengthByte);
    bytes.replace(at + 1, chars.size(), chars);
}

// What a person would be shown: running out of memory included.
std::string ErrorOf(const auto& action)
{
    try {
        action();
        return "ok";
    } catch (const std::exception& e) {
        return ErrorText(e);
    }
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

// What a child copy does: one operation on "vmobs.dat" in its working
// directory, its outcome printed on standard output. A save may be given
// "fsize=N" (a file-size limit of N bytes) and "memory=N" (N MiB of address
// space beyond what the child holds).
int RunChild(const std::string& op, const std::vector<std::string>& arguments)
{
    TMonsterRoster monsters;
    std::string outcome;
    if (op == "exists") {
        outcome = MonFileExists(MonsterFile) ? "true" : "false";
    } else if (op == "present") {
        outcome = MonFilePresent(MonsterFile) ? "true" : "false";
    } else if (op == "load") {
        outcome = ErrorOf([&] { LoadRoster(monsters); });
    } else if (op == "save") {
        monsters = RosterOf(NewContents);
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
        outcome = ErrorOf([&] { SaveRoster(monsters); });
        FaultHook("fault_disarm");
    } else {
        return 2;
    }
    std::fputs(outcome.c_str(), stdout);
    return 0;
}

// The program that a child runs, and the fault shim. As root they are copies
// where the unprivileged user can reach them, whatever directory the build
// is in.
class ChildProgram {
public:
    static const QString& Path() { return Instance().path_; }
    static const QString& Shim() { return Instance().shim_; }

private:
    static ChildProgram& Instance()
    {
        static ChildProgram program;
        return program;
    }

    ChildProgram() : path_(QCoreApplication::applicationFilePath()), shim_(FAULT_SHIM)
    {
        if (geteuid() != 0)
            return;
        ::chmod(QFile::encodeName(dir_.path()), 0755);
        for (QString* file : {&path_, &shim_}) {
            const QString copy = dir_.path() + "/" + QFileInfo(*file).fileName();
            if (QFile::copy(*file, copy))
                *file = copy;
        }
    }

    QTemporaryDir dir_;
    QString path_;
    QString shim_;
};

// Who a child runs as: the unprivileged user when the suite runs as root
// (else this user), this user whoever it is, or the stranger (root only).
enum class As { Unprivileged, Self, Stranger };

// How a child ended: what it printed, or that it was killed.
struct ChildEnd {
    bool killed = false;
    QString output;
};

// A scratch game directory. As root it belongs to the unprivileged user, so
// that a child running as that user meets the permissions set here.
class GameDir {
public:
    GameDir() : dir_(tmp_.path() + "/game")
    {
        QDir().mkdir(dir_);
        if (geteuid() == 0) {
            ::chmod(QFile::encodeName(tmp_.path()), 0755);
            GiveAway(dir_);
        }
    }
    ~GameDir() { SetMode(dir_, 0755); }

    QString Path(const QString& name = MonsterFile) const { return dir_ + "/" + name; }
    std::string StdPath(const QString& name = MonsterFile) const { return Path(name).toStdString(); }
    const QString& Dir() const { return dir_; }

    void Plant(const QByteArray& bytes, int mode = 0644, const QString& name = MonsterFile) const
    {
        QFile file(Path(name));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();
        SetMode(Path(name), mode);
        if (geteuid() == 0)
            GiveAway(Path(name));
    }

    // Every name in the directory or one of its folders, hidden ones included.
    QStringList Entries(const QString& folder = {}) const
    {
        return QDir(folder.isEmpty() ? dir_ : Path(folder))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    // Runs "--child op arguments..." in the directory, as the unprivileged
    // user when we are root, and returns what it printed.
    QString Child(const QString& op, const QStringList& arguments = {}, As user = As::Unprivileged) const
    {
        const ChildEnd end = Spawn(op, arguments, user);
        return end.killed ? "child killed" : end.output;
    }

    // The same with more to the environment (NAME=value), telling a kill
    // from a failure.
    ChildEnd Spawn(const QString& op, const QStringList& arguments, As user, const QStringList& env = {}) const
    {
        QStringList args = ChildCommand(user) << "--child" << op << arguments;
        const QString program = args.takeFirst();
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString& variable : env)
            environment.insert(variable.section('=', 0, 0), variable.section('=', 1));
        child.setProcessEnvironment(environment);
        child.setWorkingDirectory(dir_);
        child.start(program, args);
        if (!child.waitForFinished(60000))
            return {false, "child hangs"};
        if (child.exitStatus() != QProcess::NormalExit)
            return {true, {}};
        if (child.exitCode() != 0)
            return {false, "child failed: " + QString::fromLocal8Bit(child.readAllStandardError())};
        return {false, QString::fromLocal8Bit(child.readAllStandardOutput())};
    }

    // The child program, run by setpriv as that user when it is not this one.
    static QStringList ChildCommand(As user)
    {
        const uid_t uid = user == As::Stranger ? Stranger : user == As::Self ? geteuid() : geteuid() == 0 ? Nobody : geteuid();
        if (uid == geteuid())
            return {ChildProgram::Path()};
        return {"setpriv", QStringLiteral("--reuid=%1").arg(uid), QStringLiteral("--regid=%1").arg(uid), "--clear-groups",
                ChildProgram::Path()};
    }

    static void SetMode(const QString& path, int mode) { ::chmod(QFile::encodeName(path), mode_t(mode)); }
    // Gives a file or a link itself to a user (root only).
    static void SetOwner(const QString& path, uid_t user) { QVERIFY(::lchown(QFile::encodeName(path), user, user) == 0); }

private:
    static void GiveAway(const QString& path) { SetOwner(path, Nobody); }

    QTemporaryDir tmp_;
    QString dir_;
};

} // namespace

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
    void attributesCarryOver_data();
    void attributesCarryOver();
    void largeSparseFileInPlaceUnderAMemoryLimit_data();
    void largeSparseFileInPlaceUnderAMemoryLimit();
};

void TestMonsterFile::fieldsLieAtTheirOffsets_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("nameLength");
    QTest::addColumn<int>("deathLength");
    QTest::newRow("record 1") << 1 << 5 << 100;
    QTest::newRow("record 56, full name") << 56 << 60 << 0;
    QTest::newRow("record 131, length bytes above capacity") << 131 << 255 << 101;
}

void TestMonsterFile::fieldsLieAtTheirOffsets()
{
    QFETCH(int, number);
    QFETCH(int, nameLength);
    QFETCH(int, deathLength);
    QByteArray file(FileSize, '\0');
    const int at = (number - 1) * Record;
    PutText(file, at + 0, nameLength, QByteArray(60, 'n'));
    PutInt(file, at + 61, -number);
    PutInt(file, at + 65, 0x01020304);
    PutText(file, at + 69, 3, "axe");
    PutInt(file, at + 130, INT32_MIN);
    PutInt(file, at + 134, MaxStat);
    PutText(file, at + 138, deathLength, QByteArray(100, 'd'));

    const TMonster m = RosterOf(file)[number];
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
    PutText(file, 2 * Record, 255, "");
    PutInt(file, 3 * Record + 61, -1);
    GameDir game;
    game.Plant(file);

    TMonsterRoster monsters;
    LoadRoster(monsters, game.StdPath());
    SaveRoster(monsters, game.StdPath("copy.dat"));
    QCOMPARE(ReadAll(game.Path("copy.dat")), file);
    SaveRoster(monsters, game.StdPath());
    QCOMPARE(ReadAll(game.Path()), file);
    QCOMPARE(game.Entries(), QStringList({"copy.dat", MonsterFile}));
}

void TestMonsterFile::fileSizes_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("filledBefore");
    const int insideWeaponOf5 = 4 * Record + 69 + 1 + 10;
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
    SaveRoster(monsters, game.StdPath());

    // The file's bytes as far as they go, what the roster held after them.
    const int covered = std::min(size, FileSize);
    QCOMPARE(ReadAll(game.Path()), file.first(covered) + before.sliced(covered));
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
    QCOMPARE(MonFileExists(name.isEmpty() ? std::string() : game.StdPath(name)), exists);
}

void TestMonsterFile::loadErrors_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error");
    QTest::newRow("missing file") << "missing.dat" << "File not found";
    QTest::newRow("missing directory on the way") << "nowhere/vmobs.dat" << "File not found";
    QTest::newRow("file on the way") << "vmobs.dat/vmobs.dat" << "File not found";
    QTest::newRow("directory") << "folder" << "I/O error 21";
}

void TestMonsterFile::loadErrors()
{
    QFETCH(QString, name);
    QFETCH(QString, error);
    GameDir game;
    game.Plant(OldContents);
    QDir(game.Dir()).mkdir("folder");
    TMonsterRoster monsters = RosterOf(NewContents);
    QCOMPARE(QString::fromStdString(ErrorOf([&] { LoadRoster(monsters, game.StdPath(name)); })), error);
    SaveRoster(monsters, game.StdPath("check.dat"));
    QCOMPARE(ReadAll(game.Path("check.dat")), NewContents);
}

void TestMonsterFile::saveErrors_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error");
    QTest::newRow("missing directory on the way") << "nowhere/vmobs.dat" << "File not found";
    QTest::newRow("file on the way") << "vmobs.dat/vmobs.dat" << "File not found";
    QTest::newRow("directory in the file's place") << "folder" << "I/O error 21";
}

void TestMonsterFile::saveErrors()
{
    QFETCH(QString, name);
    QFETCH(QString, error);
    GameDir game;
    game.Plant(OldContents);
    QDir(game.Dir()).mkdir("folder");
    const TMonsterRoster monsters = RosterOf(NewContents);
    QCOMPARE(QString::fromStdString(ErrorOf([&] { SaveRoster(monsters, game.StdPath(name)); })), error);
    QCOMPARE(ReadAll(game.Path()), OldContents);
    QCOMPARE(game.Entries(), QStringList({"folder", MonsterFile}));
    QCOMPARE(game.Entries("folder"), QStringList());
}

void TestMonsterFile::permissions_data()
{
    QTest::addColumn<int>("fileMode"); // -1: no file
    QTest::addColumn<int>("dirMode");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("fileAfter"); // "old", "new" or "none"
    QTest::newRow("read-only file exists") << 0444 << 0755 << "exists" << "true" << "old";
    QTest::newRow("read-only file loads") << 0444 << 0755 << "load" << "ok" << "old";
    QTest::newRow("read-only file refuses the save")
        << 0444 << 0755 << "save" << "File access denied" << "old";
    QTest::newRow("read-only file in a read-only directory refuses the save")
        << 0444 << 0555 << "save" << "File access denied" << "old";
    QTest::newRow("writable file in a read-only directory is saved in place")
        << 0644 << 0555 << "save" << "ok" << "new";
    QTest::newRow("read-only directory takes no new file") << -1 << 0555 << "save" << "File access denied" << "none";
    QTest::newRow("writable directory takes a new file") << -1 << 0755 << "save" << "ok" << "new";
    QTest::newRow("unreadable file does not exist") << 0200 << 0755 << "exists" << "false" << "old";
    QTest::newRow("unreadable file does not load") << 0200 << 0755 << "load" << "File access denied" << "old";
}

void TestMonsterFile::permissions()
{
    QFETCH(int, fileMode);
    QFETCH(int, dirMode);
    QFETCH(QString, op);
    QFETCH(QString, outcome);
    QFETCH(QString, fileAfter);
    GameDir game;
    // Longer than a monster file: a save in place must cut the rest off.
    const QByteArray before = OldContents + "tail";
    if (fileMode >= 0)
        game.Plant(before, fileMode);
    GameDir::SetMode(game.Dir(), dirMode);

    QCOMPARE(game.Child(op), outcome);
    GameDir::SetMode(game.Path(), 0644);
    const QMap<QString, QByteArray> contents{{"old", before}, {"new", NewContents}, {"none", "<unreadable>"}};
    QCOMPARE(ReadAll(game.Path()), contents[fileAfter]);
    QCOMPARE(game.Entries(), fileAfter == "none" ? QStringList() : QStringList({MonsterFile}));
}

void TestMonsterFile::fullDisk_data()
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

void TestMonsterFile::fullDisk()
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
    QCOMPARE(ReadAll(game.Path()), outcome == "ok" ? NewContents : old);
    GameDir::SetMode(game.Dir(), 0755);
    QCOMPARE(game.Entries(), QStringList({MonsterFile}));
}

void TestMonsterFile::modeAndOwnerCarryOver_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("owner only") << 0600;
    QTest::newRow("group reads") << 0640;
    QTest::newRow("others read, group does not") << 0604;
    QTest::newRow("everyone writes") << 0666;
    QTest::newRow("executable") << 0751;
    QTest::newRow("set-id bits") << 06750;
}

void TestMonsterFile::modeAndOwnerCarryOver()
{
    QFETCH(int, mode);
    GameDir game;
    game.Plant(OldContents, mode);
    GameDir::SetMode(game.Path(), mode);  // again: giving the file away cleared the set-id bits
    struct stat before {};
    QCOMPARE(::stat(game.StdPath().c_str(), &before), 0);

    SaveRoster(RosterOf(NewContents), game.StdPath());
    struct stat after {};
    QCOMPARE(::stat(game.StdPath().c_str(), &after), 0);
    QCOMPARE(int(after.st_mode & 07777), mode);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    QCOMPARE(ReadAll(game.Path()), NewContents);
}

void TestMonsterFile::symbolicLinks_data()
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

void TestMonsterFile::symbolicLinks()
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

    QCOMPARE(ErrorOf([&] { SaveRoster(RosterOf(NewContents), game.StdPath()); }),
             std::string(targetExists ? "ok" : "File access denied"));
    char text[4096] = {};
    QCOMPARE(::readlink(game.StdPath().c_str(), text, sizeof text - 1), qsizetype(link.toLocal8Bit().size()));
    QCOMPARE(QString::fromLocal8Bit(text), link);
    QCOMPARE(ReadAll(game.Path(target)), targetExists ? NewContents : QByteArray("<unreadable>"));
    QCOMPARE(game.Entries(), QStringList({"data", MonsterFile}));
    QStringList data = hop.isEmpty() ? QStringList() : QStringList({"hop"});
    if (targetExists)
        data << "real.dat";
    QCOMPARE(game.Entries("data"), data);
}

namespace {

struct stat StatusOf(const QString& path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path), &status) != 0)
        status.st_mode = 0;
    return status;
}

// A process id that no process has any more.
QString DeadProcess()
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
QStringList StaleNames(bool removed)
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

// One odd target: what is set up in the game directory, who saves, what the
// existence test and the save say, and what must hold afterwards.
struct OddTarget {
    const char* name;
    bool needsRoot;
    As saver;
    void (*setUp)(const GameDir&);
    const char* exists;
    const char* saved;
    void (*check)(const GameDir&);
};

const OddTarget OddTargets[] = {
    {"FIFO: not opened, not replaced", false, As::Unprivileged,
     [](const GameDir& game) { QCOMPARE(::mkfifo(game.StdPath().c_str(), 0666), 0); },
     "false", "File access denied",
     [](const GameDir& game) {
         QCOMPARE(game.Child("load"), QString("File access denied"));
         QVERIFY(S_ISFIFO(StatusOf(game.Path()).st_mode));
         QCOMPARE(game.Entries(), QStringList({MonsterFile}));
     }},
    {"read-only file saved by root", true, As::Self,
     [](const GameDir& game) { game.Plant(OldContents, 0444); },
     "true", "File access denied",
     [](const GameDir& game) {
         QCOMPARE(ReadAll(game.Path()), OldContents);
         QCOMPARE(int(StatusOf(game.Path()).st_mode & 07777), 0444);
     }},
    {"unreadable file: not found, yet there", false, As::Unprivileged,
     [](const GameDir& game) { game.Plant(OldContents, 0200); },
     "false", "ok",
     [](const GameDir& game) {
         QCOMPARE(int(StatusOf(game.Path()).st_mode & 07777), 0200);
         GameDir::SetMode(game.Path(), 0600);
         QCOMPARE(ReadAll(game.Path()), NewContents);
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
         QCOMPARE(ReadAll(game.Path("inode")), NewContents);
         QCOMPARE(game.Entries(), QStringList({"inode", MonsterFile}));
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
         QCOMPARE(ReadAll(game.Path("other.dat")), NewContents);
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
         QStringList expected = StaleNames(false) << MonsterFile;
         expected.sort();
         QCOMPARE(game.Entries(), expected);
         QCOMPARE(ReadAll(game.Path()), NewContents);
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
         QCOMPARE(ReadAll(game.Path("victim.dat")), OldContents);
         QCOMPARE(game.Entries(), QStringList({"victim.dat", MonsterFile}));
     }},
    {"link of the directory's owner in a sticky shared directory followed", true, As::Self,
     [](const GameDir& game) {
         game.Plant(OldContents, 0644, "real.dat");
         QVERIFY(QFile::link("real.dat", game.Path()));
         GameDir::SetOwner(game.Path(), Nobody);
         GameDir::SetMode(game.Dir(), 01777);
     },
     "true", "ok", [](const GameDir& game) { QCOMPARE(ReadAll(game.Path("real.dat")), NewContents); }},
    {"another user's link in a directory that is not sticky followed", true, As::Self,
     [](const GameDir& game) {
         game.Plant(OldContents, 0644, "real.dat");
         QVERIFY(QFile::link("real.dat", game.Path()));
         GameDir::SetOwner(game.Path(), Stranger);
         GameDir::SetMode(game.Dir(), 0777);
     },
     "true", "ok", [](const GameDir& game) { QCOMPARE(ReadAll(game.Path("real.dat")), NewContents); }},
};

} // namespace

void TestMonsterFile::oddTargets_data()
{
    QTest::addColumn<int>("index");
    for (const OddTarget& target : OddTargets)
        QTest::newRow(target.name) << int(&target - OddTargets);
}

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
    QCOMPARE(game.Child("save", {}, target.saver), QString(target.saved));
    target.check(game);
}

void TestMonsterFile::devicesInAPrivateMount_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("numbers");
    QTest::newRow("link to a zero device") << "zero" << "1 5";
    QTest::newRow("link to a full device") << "full" << "1 7";
}

void TestMonsterFile::devicesInAPrivateMount()
{
    QFETCH(QString, device);
    QFETCH(QString, numbers);
    if (geteuid() != 0)
        QSKIP("makes device nodes in a private mount namespace: runs as root (as in CI)");
    // A tmpfs over a scratch "dev" directory, in a mount namespace of its own:
    // the device node lives and dies with it, and the machine's devices are
    // never near.
    GameDir game;
    QVERIFY(QDir(game.Dir()).mkdir("dev"));
    const QString dev = game.Path("dev");
    QVERIFY(QFile::link(dev + "/" + device, game.Path()));
    const QString script = QStringLiteral(
        "set -e; mount -t tmpfs -o mode=0755 scratch-dev \"$1\"; mknod \"$1/$2\" c $3;"
        "\"$4\" --child exists; echo; \"$4\" --child save; echo; stat -c %F \"$1/$2\"");
    QProcess child;
    child.setWorkingDirectory(game.Dir());
    child.start("unshare", {"--mount", "--propagation", "private", "sh", "-c", script, "sh", dev, device, numbers,
                            ChildProgram::Path()});
    QVERIFY(child.waitForFinished(60000));
    QVERIFY2(child.exitCode() == 0, child.readAllStandardError().constData());
    QCOMPARE(QString::fromLocal8Bit(child.readAllStandardOutput()).split('\n'),
             QStringList({"false", "File access denied", "character special file", ""}));
    // Outside the namespace the directory was never anything but empty.
    QCOMPARE(game.Entries("dev"), QStringList());
}

// A vmobs.dat bound over from elsewhere (a game in a container) cannot be
// renamed over: it is rewritten in place, and the file it stands for takes
// the new contents.
void TestMonsterFile::bindMountedFileInAPrivateMount()
{
    if (geteuid() != 0)
        QSKIP("binds a file in a private mount namespace: runs as root (as in CI)");
    GameDir game;
    game.Plant(OldContents);
    QVERIFY(QDir(game.Dir()).mkdir("store"));
    const QString stored = game.Path("store") + "/" + MonsterFile;
    QVERIFY(QFile::copy(game.Path(), stored));
    const QString script = QStringLiteral("set -e; mount --bind \"$1\" \"$2\"; \"$3\" --child save");
    QProcess child;
    child.setWorkingDirectory(game.Dir());
    child.start("unshare", {"--mount", "--propagation", "private", "sh", "-c", script, "sh", stored, game.Path(),
                            ChildProgram::Path()});
    QVERIFY(child.waitForFinished(60000));
    QVERIFY2(child.exitCode() == 0, child.readAllStandardError().constData());
    QCOMPARE(QString::fromLocal8Bit(child.readAllStandardOutput()), QString("ok"));
    QCOMPARE(ReadAll(stored), NewContents);
    QCOMPARE(ReadAll(game.Path()), OldContents);  // under the mount, untouched
    QCOMPARE(game.Entries(), QStringList({"store", MonsterFile}));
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
    QStringList env{"LD_PRELOAD=" + ChildProgram::Shim(), "FAULT_PLAN=" + plan};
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

void TestMonsterFile::faultAtEveryCall_data()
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

void TestMonsterFile::faultAtEveryCall()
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
    const QByteArray after = ReadAll(game.Path());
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
    QCOMPARE(game.Entries(), QStringList({MonsterFile}));
    if (plan.startsWith("kill"))
        QCOMPARE(ReadAll(game.Path()), NewContents);
}

// Root's save gives the temporary file to the old file's owner before the
// rename; killed there, it leaves a file that is no longer root's. Its name
// says root made it, so root's next save removes it.
void TestMonsterFile::rootsLeftoverGivenAwayIsRemoved()
{
    if (geteuid() != 0)
        QSKIP("root saves another user's file: runs as root (as in CI)");
    const QStringList calls = SaveCalls(false, OldContents, As::Self);
    QVERIFY2(calls.contains("fchown") && calls.contains("rename"), qPrintable(calls.join(' ')));
    GameDir game;
    PrepareFaultRun(game, false, OldContents);
    const QString kill = QStringLiteral("kill:%1").arg(calls.indexOf("rename") + 1);
    QVERIFY(game.Spawn("save", {}, As::Self, FaultEnvironment(kill)).killed);
    const QStringList left = game.Entries();
    QCOMPARE(left.size(), 2);
    QVERIFY2(left.first().startsWith(".vmobs.dat.0-"), qPrintable(left.first()));
    QCOMPARE(StatusOf(game.Path(left.first())).st_uid, Nobody);
    QCOMPARE(ReadAll(game.Path()), OldContents);

    QCOMPARE(game.Child("save", {}, As::Self), QString("ok"));
    QCOMPARE(game.Entries(), QStringList({MonsterFile}));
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

void TestMonsterFile::attributesCarryOver_data()
{
    QTest::addColumn<int>("index");
    for (const AttributeCase& c : AttributeCases)
        QTest::newRow(c.name) << int(&c - AttributeCases);
}

void TestMonsterFile::attributesCarryOver()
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

void TestMonsterFile::largeSparseFileInPlaceUnderAMemoryLimit_data()
{
    QTest::addColumn<QString>("fileSizeLimit");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("saved") << "" << "ok";
    QTest::newRow("a write fails part-way: put back, the tail untouched") << "16384" << "I/O error 27";
}

// A 2 GiB vmobs.dat, mostly a hole, in a directory that takes no new file,
// saved with 64 MiB of address space to spare: only what the new contents
// overwrite is kept aside.
void TestMonsterFile::largeSparseFileInPlaceUnderAMemoryLimit()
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
    TestMonsterFile test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_monsterfile.moc"
