// The recovery copy without a window: where it lives for a game directory
// (from XDG_STATE_HOME or HOME, named the same in every version), that it and
// its directory are private whatever the umask, and reading, refusing and
// removing copies.

#include "platform/core/Errors.h"
#include "roster/RecoveryCopy.h"
#include "tests/support/RandomBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Copies exactly image.size() bytes without looking at the length of the array, so callers must
// pass at least a whole monster file.
TMonsterImage ImageOf(const QByteArray& bytes)
{
    TMonsterImage image;
    std::copy_n(reinterpret_cast<const unsigned char*>(bytes.constData()), image.size(), image.begin());
    return image;
}

// Uses lstat, so a link gives its own mode and not that of its target. The mask drops the file
// type and keeps the permission bits. A path that cannot be looked up gives 0, which matches none
// of the modes expected below.
mode_t ModeOf(const QString& path)
{
    struct stat status;
    return ::lstat(path.toLocal8Bit().constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// Sets an environment variable for one test; unset when value is null.
class EnvVar {
public:
    // The old value is read in the initialiser list, before the body changes the variable. had_ is
    // needed beside old_ because qgetenv returns an empty array both for an unset and for an empty
    // variable.
    EnvVar(const char* name, const char* value) : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name))
    {
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    // Runs also when a failed check leaves the test early, so a changed HOME cannot reach the next
    // test.
    ~EnvVar()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* name_;
    QByteArray old_;
    bool had_;
};

}  // namespace

class TestRecoveryCopy : public QObject {
    Q_OBJECT

private slots:
    void pathComesFromTheEnvironment_data();
    void pathComesFromTheEnvironment();
    void nameIsStableReadableAndSafe_data();
    void nameIsStableReadableAndSafe();
    void gameDirectoryHasItsLinksResolved();
    void writtenCopyIsPrivateAndReadsBack();
    void copyThatIsNoWholeMonsterFileIsNone_data();
    void copyThatIsNoWholeMonsterFileIsNone();
    void linkInPlaceOfTheCopyIsRefused();
    void removeTakesTheCopyAndNothingElse();
};

void TestRecoveryCopy::pathComesFromTheEnvironment_data()
{
    QTest::addColumn<QByteArray>("state");  // "-": unset
    QTest::addColumn<QByteArray>("home");
    QTest::addColumn<QString>("directory");

    QTest::newRow("XDG_STATE_HOME") << QByteArray("/srv/state") << QByteArray("/home/op") << "/srv/state/monedit";
    QTest::newRow("unset") << QByteArray("-") << QByteArray("/home/op") << "/home/op/.local/state/monedit";
    // An empty value counts as unset, and the relative one in the next row is passed over. Both
    // end up below HOME, so the copies never depend on the working directory.
    QTest::newRow("empty") << QByteArray("") << QByteArray("/home/op") << "/home/op/.local/state/monedit";
    QTest::newRow("relative, ignored") << QByteArray("state") << QByteArray("/home/op")
                                       << "/home/op/.local/state/monedit";
}

void TestRecoveryCopy::pathComesFromTheEnvironment()
{
    QFETCH(QByteArray, state);
    QFETCH(QByteArray, home);
    QFETCH(QString, directory);
    // The null pointer unsets the variable, which the empty string would not do; the table has a
    // row for each case.
    EnvVar stateHome("XDG_STATE_HOME", state == "-" ? nullptr : state.constData());
    EnvVar homeDir("HOME", home.constData());
    QCOMPARE(QString::fromStdString(RecoveryDirectory()), directory);
    // The file name is the same in every row, so it depends on the game directory and not on where
    // the copies are kept. The digits are written out because a changed naming would no longer
    // find copies that already exist.
    QCOMPARE(QString::fromStdString(RecoveryCopyPath("/games/varnholt")),
             directory + "/varnholt-aa3c6037bdba0bb6.dat");
}

void TestRecoveryCopy::nameIsStableReadableAndSafe_data()
{
    QTest::addColumn<QString>("gameDirectory");
    QTest::addColumn<QString>("namePattern");

    QTest::newRow("plain") << "/games/varnholt" << "^varnholt-aa3c6037bdba0bb6\\.dat$";
    // Only the form is checked here; that the digits differ from those of the plain row is checked
    // in the test itself.
    QTest::newRow("trailing part differs") << "/other/varnholt" << "^varnholt-[0-9a-f]{16}\\.dat$";
    // Replacement goes by byte: the space gives one underscore, the accented letter two for its
    // two UTF-8 bytes, the star and the line break one each, hence four in a row before the dash.
    QTest::newRow("odd characters") << "/g/Var holt\xc3\xa9*\n" << "^Var_holt____-[0-9a-f]{16}\\.dat$";
    // The leading dot is replaced, so the copy does not become a hidden file.
    QTest::newRow("hidden") << "/g/.varnholt" << "^_varnholt-[0-9a-f]{16}\\.dat$";
    // The root has no last part, so the name is the digits alone, without a dash in front.
    QTest::newRow("root") << "/" << "^[0-9a-f]{16}\\.dat$";
    // The readable part stops at 40 characters, which keeps the whole name at 61, well below the
    // usual limit of 255 for a file name.
    QTest::newRow("long") << "/g/" + QString(300, 'x') << "^x{40}-[0-9a-f]{16}\\.dat$";
}

void TestRecoveryCopy::nameIsStableReadableAndSafe()
{
    QFETCH(QString, gameDirectory);
    QFETCH(QString, namePattern);
    EnvVar stateHome("XDG_STATE_HOME", "/state");
    const QString path = QString::fromStdString(RecoveryCopyPath(gameDirectory.toStdString()));
    QVERIFY2(path.startsWith("/state/monedit/"), qPrintable(path));
    const QString name = path.mid(QString("/state/monedit/").size());
    QVERIFY2(QRegularExpression(namePattern).match(name).hasMatch(), qPrintable(name));
    // One directory, one copy: another directory of the same last part gets
    // another name, and a relative path none.
    if (gameDirectory == "/games/varnholt")
        QVERIFY(RecoveryCopyPath("/other/varnholt") != path.toStdString());
    QVERIFY(RecoveryCopyPath("games/varnholt").empty());
}

void TestRecoveryCopy::gameDirectoryHasItsLinksResolved()
{
    QTemporaryDir scratch;
    // The temporary directory may itself lie behind a link, so the expected path is resolved
    // before "real" is added.
    const QString real = QDir(scratch.path()).canonicalPath() + "/real";
    QVERIFY(QDir().mkdir(real));
    QVERIFY(QFile::link(real, scratch.path() + "/link"));
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(scratch.path() + "/link"));
    const std::string directory = CurrentGameDirectory();
    // The working directory belongs to the whole process and lies inside scratch. It is put back
    // before the comparison, which would leave the function on a failure.
    QDir::setCurrent(before);
    QCOMPARE(QString::fromStdString(directory), real);
}

void TestRecoveryCopy::writtenCopyIsPrivateAndReadsBack()
{
    QTemporaryDir scratch;
    // Missing parents are made too; a directory of the copies that others may
    // enter becomes private again; the umask does not widen anything.
    const QString directory = scratch.path() + "/state/deep/monedit";
    const std::string path = (directory + "/copy.dat").toStdString();
    // With a umask of 0 the system takes nothing away from a requested mode. The 0700 and 0600
    // below must then come from the writing code itself.
    const mode_t umaskBefore = ::umask(0);
    const TMonsterImage first = ImageOf(RandomBytes(int(MonsterFileSize), 7));
    WriteRecoveryCopy(path, first);
    QCOMPARE(ModeOf(scratch.path() + "/state"), mode_t(0700));
    QCOMPARE(ModeOf(directory), mode_t(0700));
    QCOMPARE(ModeOf(QString::fromStdString(path)), mode_t(0600));

    // Loosens both modes by hand, so the second write has to tighten what exists and not only
    // create new things privately.
    QVERIFY(::chmod(directory.toLocal8Bit().constData(), 0755) == 0);
    QVERIFY(::chmod(path.c_str(), 0644) == 0);
    const TMonsterImage second = ImageOf(RandomBytes(int(MonsterFileSize), 8));
    WriteRecoveryCopy(path, second);
    ::umask(umaskBefore);
    QCOMPARE(ModeOf(directory), mode_t(0700));
    QCOMPARE(ModeOf(QString::fromStdString(path)), mode_t(0600));
    // The two images come from different seeds, so this shows that the second write replaced the
    // first.
    QVERIFY(ReadRecoveryCopy(path) == second);
    // Nothing else is left beside it.
    QCOMPARE(QDir(directory).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"copy.dat"});
}

void TestRecoveryCopy::copyThatIsNoWholeMonsterFileIsNone_data()
{
    QTest::addColumn<int>("size");  // -1: none; -2: a directory
    QTest::newRow("missing") << -1;
    QTest::newRow("empty, a first write cut short") << 0;
    // This row and the next stand one byte to either side of the valid size: a copy counts only
    // when its size is exact.
    QTest::newRow("one byte short") << int(MonsterFileSize) - 1;
    QTest::newRow("one byte long") << int(MonsterFileSize) + 1;
    QTest::newRow("a directory") << -2;
}

void TestRecoveryCopy::copyThatIsNoWholeMonsterFileIsNone()
{
    QFETCH(int, size);
    QTemporaryDir scratch;
    const QString path = scratch.path() + "/copy.dat";
    if (size == -2) {
        QVERIFY(QDir().mkdir(path));
    } else if (size >= 0) {
        // The file object ends with this block, which writes out and closes the file before it is
        // read below. For size -1 neither branch runs and nothing exists at the path.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(RandomBytes(size, 3));
    }
    QVERIFY(!ReadRecoveryCopy(path.toStdString()));
}

void TestRecoveryCopy::linkInPlaceOfTheCopyIsRefused()
{
    QTemporaryDir scratch;
    const QString target = scratch.path() + "/elsewhere";
    QFile file(target);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The target holds a full monster file, so its size gives no reason to refuse it; what remains
    // is the link.
    file.write(RandomBytes(int(MonsterFileSize), 4));
    file.close();
    // Makes the directory private, so that its mode cannot be the cause of the refusals below.
    QVERIFY(::chmod(scratch.path().toLocal8Bit().constData(), 0700) == 0);
    const QString link = scratch.path() + "/copy.dat";
    QVERIFY(QFile::link(target, link));

    QVERIFY(!ReadRecoveryCopy(link.toStdString()));
    QVERIFY_THROWS_EXCEPTION(EInOutError,
                             WriteRecoveryCopy(link.toStdString(), ImageOf(RandomBytes(int(MonsterFileSize), 5))));
    QFile check(target);
    QVERIFY(check.open(QIODevice::ReadOnly));
    // The write used seed 5. Finding the bytes of seed 4 shows that it did not go through the link
    // to the target.
    QCOMPARE(check.readAll(), RandomBytes(int(MonsterFileSize), 4));
}

void TestRecoveryCopy::removeTakesTheCopyAndNothingElse()
{
    QTemporaryDir scratch;
    const std::string path = (scratch.path() + "/monedit/copy.dat").toStdString();
    WriteRecoveryCopy(path, ImageOf(RandomBytes(int(MonsterFileSize), 6)));
    RemoveRecoveryCopy(path);
    QVERIFY(!QFile::exists(QString::fromStdString(path)));
    // Only the copy goes; its directory stays for the next write.
    QVERIFY(QDir(scratch.path() + "/monedit").exists());
    RemoveRecoveryCopy(path);  // none there: nothing happens
    // RecoveryCopyPath gives an empty path for a relative directory, so removing with one must
    // also pass without an exception.
    RemoveRecoveryCopy("");
}

QTEST_GUILESS_MAIN(TestRecoveryCopy)

#include "tst_recoverycopy.moc"
