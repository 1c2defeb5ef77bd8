// The monster file: its byte layout, short and long files, the existence test,
// and a save that never destroys the old file. Cases about permissions or a
// file-size limit run in a child copy of this program ("--child"), as an
// unprivileged user when the suite runs as root.

#include "platform/Errors.h"
#include "roster/MonsterFile.h"
#include "roster/MonsterLayout.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <random>
#include <span>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t Nobody = 65534;
constexpr int FileSize = int(MonsterFileSize);
constexpr int Record = int(RecordSize);

QByteArray RandomBytes(int size, unsigned seed)
{
    std::mt19937 engine(seed);
    QByteArray bytes(size, '\0');
    for (auto& b : bytes)
        b = char(engine() & 0xFF);
    return bytes;
}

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

std::string ErrorOf(const auto& action)
{
    try {
        action();
        return "ok";
    } catch (const EInOutError& e) {
        return e.what();
    }
}

// What a child copy does: one operation on "vmobs.dat" in its working
// directory, its outcome printed on standard output.
int RunChild(const std::string& op, const char* argument)
{
    TMonsterRoster monsters;
    std::string outcome;
    if (op == "exists") {
        outcome = MonFileExists(MonsterFile) ? "true" : "false";
    } else if (op == "load") {
        outcome = ErrorOf([&] { LoadRoster(monsters); });
    } else if (op == "save") {
        if (argument) {
            const rlimit limit{rlim_t(std::atol(argument)), rlim_t(std::atol(argument))};
            std::signal(SIGXFSZ, SIG_IGN);
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                return 2;
        }
        monsters = RosterOf(NewContents);
        outcome = ErrorOf([&] { SaveRoster(monsters); });
    } else {
        return 2;
    }
    std::fputs(outcome.c_str(), stdout);
    return 0;
}

// The program that a child runs. As root it is a copy of this one where the
// unprivileged user can reach it, whatever directory the build is in.
class ChildProgram {
public:
    static const QString& Path()
    {
        static ChildProgram program;
        return program.path_;
    }

private:
    ChildProgram() : path_(QCoreApplication::applicationFilePath())
    {
        if (geteuid() != 0)
            return;
        ::chmod(QFile::encodeName(dir_.path()), 0755);
        const QString copy = dir_.path() + "/" + QFileInfo(path_).fileName();
        if (QFile::copy(path_, copy))
            path_ = copy;
    }

    QTemporaryDir dir_;
    QString path_;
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

    // Runs "--child op argument" in the directory, as the unprivileged user
    // when we are root, and returns what it printed.
    QString Child(const QString& op, const QString& argument = {}) const
    {
        QStringList args{"--child", op};
        if (!argument.isEmpty())
            args << argument;
        QString program = ChildProgram::Path();
        if (geteuid() == 0) {
            args.prepend(program);
            args.prepend("--clear-groups");
            args.prepend(QStringLiteral("--regid=%1").arg(Nobody));
            args.prepend(QStringLiteral("--reuid=%1").arg(Nobody));
            program = "setpriv";
        }
        QProcess child;
        child.setWorkingDirectory(dir_);
        child.start(program, args);
        if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
            return "child failed: " + QString::fromLocal8Bit(child.readAllStandardError());
        return QString::fromLocal8Bit(child.readAllStandardOutput());
    }

    static void SetMode(const QString& path, int mode) { ::chmod(QFile::encodeName(path), mode_t(mode)); }

private:
    static void GiveAway(const QString& path) { QVERIFY(::chown(QFile::encodeName(path), Nobody, Nobody) == 0); }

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
    QTest::addColumn<QString>("sizeLimit");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QByteArray>("contentsAfter");
    QTest::newRow("no room for the first write") << "0" << "I/O error 27" << OldContents;
    QTest::newRow("short write in the middle") << "10000" << "I/O error 27" << OldContents;
    QTest::newRow("one byte short") << QString::number(FileSize - 1) << "I/O error 27" << OldContents;
    QTest::newRow("just enough room") << QString::number(FileSize) << "ok" << NewContents;
}

void TestMonsterFile::fullDisk()
{
    QFETCH(QString, sizeLimit);
    QFETCH(QString, outcome);
    QFETCH(QByteArray, contentsAfter);
    GameDir game;
    game.Plant(OldContents);
    QCOMPARE(game.Child("save", sizeLimit), outcome);
    QCOMPARE(ReadAll(game.Path()), contentsAfter);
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
}

void TestMonsterFile::modeAndOwnerCarryOver()
{
    QFETCH(int, mode);
    GameDir game;
    game.Plant(OldContents, mode);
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
    QTest::newRow("link to a missing file") << "data/real.dat" << "" << "data/real.dat" << false;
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

    SaveRoster(RosterOf(NewContents), game.StdPath());
    char text[4096] = {};
    QCOMPARE(::readlink(game.StdPath().c_str(), text, sizeof text - 1), qsizetype(link.toLocal8Bit().size()));
    QCOMPARE(QString::fromLocal8Bit(text), link);
    QCOMPARE(ReadAll(game.Path(target)), NewContents);
    QCOMPARE(game.Entries(), QStringList({"data", MonsterFile}));
    QCOMPARE(game.Entries("data"), hop.isEmpty() ? QStringList({"real.dat"}) : QStringList({"hop", "real.dat"}));
}

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0)
        return RunChild(argv[2], argc >= 4 ? argv[3] : nullptr);
    QCoreApplication app(argc, argv);
    TestMonsterFile test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_monsterfile.moc"
