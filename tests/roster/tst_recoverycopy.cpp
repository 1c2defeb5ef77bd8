// The recovery copy without a window: where it lives for a game directory
// (from XDG_STATE_HOME or HOME, named the same in every version, for a path
// of any length), that it and its directory are private whatever the umask,
// and a directory of the copies that is not this user's alone, which is
// neither read nor written.

#include "platform/core/Errors.h"
#include "roster/RecoveryCopy.h"
#include "tests/support/RandomBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Takes exactly image.size() bytes from the start of bytes and checks no length, so the array must
// hold at least that many; the tests pass arrays of MonsterFileSize bytes.
FileImage ImageOf(const QByteArray& bytes)
{
    FileImage image;
    std::copy_n(reinterpret_cast<const unsigned char*>(bytes.constData()), image.size(), image.begin());
    return image;
}

mode_t ModeOf(const QString& path)
{
    struct stat status;
    // lstat, so that a link shows its own mode and not its target's. A path that cannot be read
    // gives 0, which equals none of the modes expected below, so a missing file fails the
    // comparison.
    return ::lstat(path.toLocal8Bit().constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// Sets an environment variable for one test; unset when value is null.
class EnvVar {
public:
    // The old value is read here, before the body changes it. Only the pointer to the name is
    // kept, so the name must outlive the object, as the literals passed below do.
    EnvVar(const char* name, const char* value) : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name))
    {
        // Null and "" differ: "" leaves the variable set but empty, a case that
        // RecoveryDirectory() is tested with.
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    ~EnvVar()
    {
        // had_ is needed because qgetenv gives an empty array both for an unset variable and for
        // an empty one.
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    QByteArray old_;
    bool had_;
};


// What a directory of the copies holds, by name.
QStringList Entries(const QString& directory)
{
    // Hidden brings in the unfinished copies, whose names start with a dot, and System brings in
    // links that lead nowhere. A folder that does not exist gives an empty list.
    return QDir(directory).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

RecoveryContents ContentsOf(const QByteArray& bytes)
{
    RecoveryContents contents;
    contents.roster = ImageOf(bytes);
    // An engaged but default value: it marks a copy of the present form, where a copy of an
    // earlier version comes back with read empty.
    contents.read.emplace();
    return contents;
}

}  // namespace

// Every test that makes a RecoveryCopies first points XDG_STATE_HOME into a scratch folder, so the
// user's own copies are not touched. The folder is declared before the EnvVar, and that before the
// copies, so they go in the reverse order: copies, variable, folder.
class TestRecoveryCopy : public QObject {
    Q_OBJECT

private slots:
    void pathComesFromTheEnvironment_data();
    void pathComesFromTheEnvironment();
    void nameIsStableReadableAndSafe_data();
    void nameIsStableReadableAndSafe();
    void gameDirectoryHasItsLinksResolved();
    void gameDirectoryDeeperThanPathMaxHasACopy();
    void writtenCopyIsPrivateAndReadsBack();
    void directoryNotOursAloneIsNeitherReadNorWritten_data();
    void directoryNotOursAloneIsNeitherReadNorWritten();
    void linkInPlaceOfTheCopyIsRefused();
    void leftoversOfGoneEditorsGoThoseOfRunningOnesStay();
    void earlierVersionsCopyIsFoundByItsOwnName();
};

void TestRecoveryCopy::pathComesFromTheEnvironment_data()
{
    QTest::addColumn<QByteArray>("state");  // "-": unset
    QTest::addColumn<QByteArray>("home");
    QTest::addColumn<QString>("directory");

    QTest::newRow("XDG_STATE_HOME") << QByteArray("/srv/state") << QByteArray("/home/op") << "/srv/state/monedit";
    QTest::newRow("unset") << QByteArray("-") << QByteArray("/home/op") << "/home/op/.local/state/monedit";
    QTest::newRow("empty") << QByteArray("") << QByteArray("/home/op") << "/home/op/.local/state/monedit";
    QTest::newRow("relative, ignored") << QByteArray("state") << QByteArray("/home/op")
                                       << "/home/op/.local/state/monedit";
}

void TestRecoveryCopy::pathComesFromTheEnvironment()
{
    QFETCH(QByteArray, state);
    QFETCH(QByteArray, home);
    QFETCH(QString, directory);
    // "-" becomes a null pointer and unsets the variable; the row with an empty array still gives
    // a pointer, to "", and sets it empty.
    EnvVar stateHome("XDG_STATE_HOME", state == "-" ? nullptr : state.constData());
    EnvVar homeDir("HOME", home.constData());
    QCOMPARE(QString::fromStdString(RecoveryDirectory()), directory);
    // The name an earlier version gave its one copy of the directory.
    QCOMPARE(QString::fromStdString(RecoveryCopyStem("/games/varnholt")), QString("varnholt-aa3c6037bdba0bb6"));
}

void TestRecoveryCopy::nameIsStableReadableAndSafe_data()
{
    QTest::addColumn<QString>("gameDirectory");
    QTest::addColumn<QString>("namePattern");

    QTest::newRow("plain") << "/games/varnholt" << "^varnholt-aa3c6037bdba0bb6$";
    QTest::newRow("trailing part differs") << "/other/varnholt" << "^varnholt-[0-9a-f]{16}$";
    // The space, the star and the newline each become "_", while the two bytes of the accented
    // letter stay as they are.
    QTest::newRow("odd characters") << QString::fromUtf8("/g/Var holt\xc3\xa9*\n") << QString::fromUtf8("^Var_holt\xc3\xa9__-[0-9a-f]{16}$");
    // The leading dot is replaced too, so that the copy of a hidden game directory is not itself
    // hidden.
    QTest::newRow("hidden") << "/g/.varnholt" << "^_varnholt-[0-9a-f]{16}$";
    // The root has no last part, so the sixteen digits stand alone, without a dash before them.
    QTest::newRow("root") << "/" << "^[0-9a-f]{16}$";
    // 300 letters are cut to 40; the digits after them still tell apart long names that start
    // alike.
    QTest::newRow("long") << "/g/" + QString(300, 'x') << "^x{40}-[0-9a-f]{16}$";
}

void TestRecoveryCopy::nameIsStableReadableAndSafe()
{
    QFETCH(QString, gameDirectory);
    QFETCH(QString, namePattern);
    const QString name = QString::fromStdString(RecoveryCopyStem(gameDirectory.toStdString()));
    QVERIFY2(QRegularExpression(namePattern).match(name).hasMatch(), qPrintable(name));
    // One directory, one name: another directory of the same last part gets
    // another name, and a relative path none.
    if (gameDirectory == "/games/varnholt")
        QVERIFY(RecoveryCopyStem("/other/varnholt") != name.toStdString());
    QVERIFY(RecoveryCopyStem("games/varnholt").empty());
}

void TestRecoveryCopy::gameDirectoryHasItsLinksResolved()
{
    QTemporaryDir scratch;
    // The scratch folder may itself lie beneath a link, so the expected path is resolved first;
    // otherwise the comparison could fail for a reason that has nothing to do with "link".
    const QString real = QDir(scratch.path()).canonicalPath() + "/real";
    QVERIFY(QDir().mkdir(real));
    QVERIFY(QFile::link(real, scratch.path() + "/link"));
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(scratch.path() + "/link"));
    const std::string directory = CurrentGameDirectory();
    // Back before the comparison: a failed QCOMPARE returns at once and would leave the process in
    // a folder about to be removed.
    QDir::setCurrent(before);
    QCOMPARE(QString::fromStdString(directory), real);
}

void TestRecoveryCopy::gameDirectoryDeeperThanPathMaxHasACopy()
{
    QTemporaryDir scratch;
    EnvVar stateHome("XDG_STATE_HOME", QFile::encodeName(scratch.path() + "/state").constData());
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(scratch.path()));
    // Made and entered one part at a time: no call takes the whole path.
    const std::string part(200, 'd');
    int depth = 0;
    // Each part adds 201 bytes with its slash. Where PATH_MAX is 4096 the loop goes on while depth
    // * 201 <= 4496, so it ends at depth 23, with 4623 bytes below the scratch folder.
    for (; depth * int(part.size() + 1) <= PATH_MAX + 400; ++depth)
        QVERIFY(::mkdir(part.c_str(), 0700) == 0 && ::chdir(part.c_str()) == 0);
    const std::string game = CurrentGameDirectory();
    QVERIFY(game.size() > PATH_MAX);
    bool written = false;
    {
        // The block ends this editor before the next one looks: a copy counts as left behind only
        // when its editor is gone.
        RecoveryCopies copies(game);
        QVERIFY(copies.Refusal().empty());
        copies.Write(ContentsOf(RandomBytes(int(MonsterFileSize), 9)));
        written = QFile::exists(QString::fromStdString(copies.OwnPath()));
        // The 200 letters of the last part are cut to 40; with the dash and sixteen digits that
        // makes 57 bytes, and the rest is the copy's own ending.
        QVERIFY(QFileInfo(QString::fromStdString(copies.OwnPath())).fileName().size() < 80);
    }
    std::vector<SetAsideCopy> aside;
    const auto left = RecoveryCopies(game).TakeLeftCopy(aside);
    // Climbs out as it went in, removing the part just left, since no call could take the whole
    // path. What was written and what was found are checked only afterwards, because a failed
    // check returns at once and would skip this.
    for (; depth > 0; --depth)
        QVERIFY(::chdir("..") == 0 && ::rmdir(part.c_str()) == 0);
    QDir::setCurrent(before);
    QVERIFY(written);
    QVERIFY(left && left->roster == ImageOf(RandomBytes(int(MonsterFileSize), 9)));
}

void TestRecoveryCopy::writtenCopyIsPrivateAndReadsBack()
{
    QTemporaryDir scratch;
    // Missing parents are made too; a directory of the copies that others may
    // enter becomes private again; the umask does not widen anything.
    const QString directory = scratch.path() + "/state/deep/monedit";
    EnvVar stateHome("XDG_STATE_HOME", QFile::encodeName(scratch.path() + "/state/deep").constData());
    // With a umask of 0 nothing is masked, so the modes seen below are those the code asks for
    // itself. The umask belongs to the whole process and is put back after the last write.
    const mode_t umaskBefore = ::umask(0);
    const RecoveryContents first = ContentsOf(RandomBytes(int(MonsterFileSize), 7));
    QString path;
    {
        RecoveryCopies copies("/games/varnholt");
        copies.Write(first);
        path = QString::fromStdString(copies.OwnPath());
        QVERIFY2(QFileInfo(path).fileName().startsWith("varnholt-aa3c6037bdba0bb6."), qPrintable(path));
        QCOMPARE(ModeOf(scratch.path() + "/state"), mode_t(0700));
        QCOMPARE(ModeOf(directory), mode_t(0700));
        QCOMPARE(ModeOf(path), mode_t(0600));
    }
    // Opened to others for reading and entering only, which is put right and not refused; write
    // permission for others is refused, as a later test shows.
    QVERIFY(::chmod(directory.toLocal8Bit().constData(), 0755) == 0);
    RecoveryCopies again("/games/varnholt");
    std::vector<SetAsideCopy> aside;
    QVERIFY(again.TakeLeftCopy(aside));
    const RecoveryContents second = ContentsOf(RandomBytes(int(MonsterFileSize), 8));
    again.Write(second);
    ::umask(umaskBefore);
    QCOMPARE(ModeOf(directory), mode_t(0700));
    QCOMPARE(ModeOf(QString::fromStdString(again.OwnPath())), mode_t(0600));
    // The copy and the lock its editor holds; nothing else is left beside them.
    const QString own = QFileInfo(QString::fromStdString(again.OwnPath())).fileName();
    // chopped(4) takes off ".dat", so a copy and its lock differ only in their ending.
    QStringList expected{QFileInfo(path).fileName(), own, own.chopped(4) + ".lock"};
    // If the second editor got the name of the first, the list holds that name twice and one goes,
    // leaving a copy and a lock. Otherwise there are two copies and two locks, as the second
    // editor also holds the lock of the copy it took.
    if (own == QFileInfo(path).fileName())
        expected.removeFirst();
    else
        expected.append(QFileInfo(path).fileName().chopped(4) + ".lock");
    expected.sort();
    QCOMPARE(Entries(directory), expected);
    // The copy taken and the editor's own are dropped by separate calls, each with its lock; only
    // after both is the folder empty.
    again.DropLeftCopy();
    again.RemoveOwn();
    QCOMPARE(Entries(directory), QStringList());
}

void TestRecoveryCopy::directoryNotOursAloneIsNeitherReadNorWritten_data()
{
    QTest::addColumn<QString>("kind");
    // The end of the refusal's text; the folder's path and a space come before it.
    QTest::addColumn<QString>("why");
    QTest::newRow("a link to a folder") << "link" << "is a symbolic link";
    QTest::newRow("another user's") << "foreign" << "belongs to another user";
    QTest::newRow("writable by others") << "open" << "may be written by other users";
    QTest::newRow("writable by the group") << "group" << "may be written by other users";
    QTest::newRow("a file") << "file" << "is no folder";
}

void TestRecoveryCopy::directoryNotOursAloneIsNeitherReadNorWritten()
{
    QFETCH(QString, kind);
    QFETCH(QString, why);
    QTemporaryDir scratch;
    EnvVar stateHome("XDG_STATE_HOME", QFile::encodeName(scratch.path()).constData());
    const QString directory = scratch.path() + "/monedit";
    const QString planted = scratch.path() + "/planted";
    // The name without a number is the one earlier versions used, so this copy would be found if
    // the folder were accepted.
    const QString copyName = QString::fromStdString(RecoveryCopyStem("/games/varnholt")) + ".dat";
    QVERIFY(QDir().mkdir(planted));
    QFile copy(planted + "/" + copyName);
    QVERIFY(copy.open(QIODevice::WriteOnly));
    copy.write(RandomBytes(int(MonsterFileSize), 5));
    copy.close();
    if (kind == "link") {
        // A private target, so that the link alone can be the reason for the refusal.
        QVERIFY(::chmod(QFile::encodeName(planted), 0700) == 0);
        QVERIFY(QFile::link(planted, directory));
    } else if (kind == "file") {
        QVERIFY(QFile::copy(copy.fileName(), directory));
    } else {
        QVERIFY(QDir().rename(planted, directory));
        // The foreign folder gets 0700, so that only its owner is wrong.
        const mode_t mode = kind == "open" ? 0777 : kind == "group" ? 0770 : 0700;
        QVERIFY(::chmod(QFile::encodeName(directory), mode) == 0);
        if (kind == "foreign")  // the check is by owner, so root sees it as anyone does
            QVERIFY(::chown(QFile::encodeName(directory), 4242, 4242) == 0);
    }
    // The folder in which a stray write would show: the link's target, the scratch folder around
    // the plain file, or the refused folder itself.
    const QString holder = kind == "link" ? planted : kind == "file" ? scratch.path() : directory;
    const QStringList before = Entries(holder);

    RecoveryCopies copies("/games/varnholt");
    QCOMPARE(QString::fromStdString(copies.Refusal()), directory + " " + why);
    std::vector<SetAsideCopy> aside;
    QVERIFY(!copies.TakeLeftCopy(aside));
    QVERIFY(aside.empty());
    // Only Write reports the refusal by throwing; the two calls after it must do nothing, quietly,
    // as an editor may make them whatever the folder is.
    QVERIFY_THROWS_EXCEPTION(EInOutError, copies.Write(ContentsOf(RandomBytes(int(MonsterFileSize), 6))));
    copies.DropLeftCopy();
    copies.RemoveOwn();
    QCOMPARE(Entries(holder), before);
    // The listing compares names only, so the bytes are read back as well. For "file" the planted
    // copy is not in holder, so there is nothing to read there.
    if (kind != "file") {
        QFile check(holder + "/" + copyName);
        QVERIFY(check.open(QIODevice::ReadOnly));
        QCOMPARE(check.readAll(), RandomBytes(int(MonsterFileSize), 5));
    }
}

void TestRecoveryCopy::linkInPlaceOfTheCopyIsRefused()
{
    // A link that stands in the place of a copy (in the user's own
    // directory) is not followed: reading it puts the link aside, and no
    // write goes through it.
    QTemporaryDir scratch;
    EnvVar stateHome("XDG_STATE_HOME", QFile::encodeName(scratch.path()).constData());
    const QString directory = scratch.path() + "/monedit";
    QVERIFY(QDir().mkdir(directory));
    QVERIFY(::chmod(QFile::encodeName(directory), 0700) == 0);
    const QString target = scratch.path() + "/elsewhere";
    QFile file(target);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(RandomBytes(int(MonsterFileSize), 4));
    file.close();
    const QString link = directory + "/" + QString::fromStdString(RecoveryCopyStem("/games/varnholt")) + ".1.dat";
    QVERIFY(QFile::link(target, link));

    RecoveryCopies copies("/games/varnholt");
    std::vector<SetAsideCopy> aside;
    QVERIFY(!copies.TakeLeftCopy(aside));
    QCOMPARE(aside.size(), std::size_t(1));
    // The link itself was moved aside, not a copy of what it points to.
    QVERIFY(QFileInfo(QString::fromStdString(aside[0].path)).isSymLink());
    // Other bytes than the target's (seed 5 against 4), so a write that went through the link
    // would show in the target.
    copies.Write(ContentsOf(RandomBytes(int(MonsterFileSize), 5)));
    QFile check(target);
    QVERIFY(check.open(QIODevice::ReadOnly));
    QCOMPARE(check.readAll(), RandomBytes(int(MonsterFileSize), 4));
}

void TestRecoveryCopy::leftoversOfGoneEditorsGoThoseOfRunningOnesStay()
{
    QTemporaryDir scratch;
    EnvVar stateHome("XDG_STATE_HOME", QFile::encodeName(scratch.path()).constData());
    const QString directory = scratch.path() + "/monedit";
    const QString stem = QString::fromStdString(RecoveryCopyStem("/games/varnholt"));
    // Lives to the end of the test and so keeps its lock, which is what marks its files as those
    // of a running editor.
    RecoveryCopies running("/games/varnholt");
    running.Write(ContentsOf(RandomBytes(int(MonsterFileSize), 1)));
    const QString own = QFileInfo(QString::fromStdString(running.OwnPath())).fileName();
    // A kill in the middle of the running editor's next write, and of a gone
    // one's first: their unfinished copies; a gone editor's lock beside no
    // copy; another game directory's lock.
    const QStringList runningLeftovers{"." + own + ".1-2.tmp"};
    const QStringList goneLeftovers{"." + stem + ".77.dat.77-3.tmp", stem + ".77.lock"};
    const QString other = QString::fromStdString(RecoveryCopyStem("/games/other")) + ".78.lock";
    for (const QString& name : runningLeftovers + goneLeftovers + QStringList{other}) {
        // Closed again at the end of each pass, so nobody holds the planted locks.
        QFile file(directory + "/" + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QStringList before = Entries(directory);
    std::vector<SetAsideCopy> aside;
    // The running editor's finished copy is not offered either. The object is a temporary, gone
    // before the folder is listed again.
    QVERIFY(!RecoveryCopies("/games/varnholt").TakeLeftCopy(aside));
    QStringList expected = before;
    for (const QString& name : goneLeftovers)
        expected.removeAll(name);
    QCOMPARE(Entries(directory), expected);
}

void TestRecoveryCopy::earlierVersionsCopyIsFoundByItsOwnName()
{
    // Earlier versions wrote one copy per game directory, the roster alone,
    // under a name with "_" for every byte of a letter outside ASCII.
    QTemporaryDir scratch;
    EnvVar stateHome("XDG_STATE_HOME", QFile::encodeName(scratch.path()).constData());
    const std::string game = "/spiele/M\xc3\xb6nster";
    const QString directory = scratch.path() + "/monedit";
    QVERIFY(QDir().mkdir(directory));
    // The letter is two bytes in UTF-8, hence two underscores. The sixteen digits are the same
    // under both names, so they are taken from the present one.
    QFile copy(directory + "/M__nster-" + QString::fromStdString(RecoveryCopyStem(game)).right(16) + ".dat");
    QVERIFY(copy.open(QIODevice::WriteOnly));
    copy.write(RandomBytes(int(MonsterFileSize), 3));
    copy.close();
    RecoveryCopies copies(game);
    std::vector<SetAsideCopy> aside;
    const auto left = copies.TakeLeftCopy(aside);
    // Such a copy holds the roster alone, so read must come back empty and not as a default value.
    QVERIFY(left && left->roster == ImageOf(RandomBytes(int(MonsterFileSize), 3)) && !left->read);
    copies.DropLeftCopy();
    QVERIFY(!copy.exists());
}

// Makes a main with a QCoreApplication only, so the test needs no display.
QTEST_GUILESS_MAIN(TestRecoveryCopy)

#include "tst_recoverycopy.moc"
