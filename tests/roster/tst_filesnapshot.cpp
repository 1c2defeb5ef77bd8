// What the editor remembers of vmobs.dat at start-up against what stands
// there at Quit & Save: the file changed in place (also with its time put
// back), replaced, created or removed counts as changed; the same bytes
// written anew, or only a new time, do not. And the start-up load itself:
// read, read in part, missing or unreadable, and what a save over it risks.

#include "roster/FileSnapshot.h"
#include "roster/MonsterFile.h"
#include "roster/FileLayout.h"
#include "roster/StockMonsters.h"
#include "tests/support/RandomBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Checks two judgements about the monster file: whether it still is what was read, and what a save
// over it would risk. In the first test a snapshot from LoadRoster or FileSnapshot::Take is kept,
// the file is changed, and a second Take is matched against it. In the second, the result of
// LoadRosterOrStock goes on to RiskOfSaving, in one row after a change in between. The strings in
// the data rows pick the preparation and the change through if chains; a string without a branch,
// such as the empty change, does nothing.
const QByteArray Contents = RandomBytes(int(MonsterFileSize), 3);

// A check that fails in here leaves only this function: the calling test is marked as failed but
// runs on.
void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Changes one byte where the file stands, then sets its time back.
void ChangeInPlace(const QString& path, qint64 at)
{
    // Taken before the file is opened, since the write below moves the modification time.
    struct stat before {};
    QCOMPARE(::stat(QFile::encodeName(path), &before), 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek(at));
    const char old = file.read(1).at(0);
    QVERIFY(file.seek(at));
    // Flipping the lowest bit gives a different byte whatever stood there (0x40 becomes 0x41, 0x41
    // becomes 0x40), and the file keeps its size.
    file.write(QByteArray(1, char(old ^ 1)));
    // Closed before the times are set: a buffered byte written out later would move the
    // modification time again.
    file.close();
    const timespec times[2] = {before.st_atim, before.st_mtim};
    // Size, inode and modification time are now as before. What still tells the files apart is the
    // contents and the status change time, which utimensat cannot set back.
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path), times, 0), 0);
}

} // namespace

// Lets the enum travel through the QVariant behind a test data column; it must stand at global
// scope, before the first addColumn or QFETCH of the type.
Q_DECLARE_METATYPE(LoadState)
Q_DECLARE_METATYPE(SaveRisk)

class TestFileSnapshot : public QObject {
    Q_OBJECT

private slots:
    void changedSinceRead_data()
    {
        QTest::addColumn<QString>("start");   // "file", "long file" (past the monster file's size), "none", "fifo"
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("matches");
        QTest::newRow("file left alone") << "file" << "" << true;
        QTest::newRow("the same bytes renamed over it") << "file" << "same bytes anew" << true;
        QTest::newRow("only its time changed") << "file" << "touch" << true;
        // Together with the row above, this rules out going by the modification time: there the
        // time differs and the file counts as the same, here the time is the same and the file
        // counts as changed.
        QTest::newRow("one byte changed, time put back") << "file" << "one byte" << false;
        QTest::newRow("other bytes renamed over it") << "file" << "replace" << false;
        QTest::newRow("removed") << "file" << "remove" << false;
        // The roster has no place for bytes past MonsterFileSize, so this change can be noticed
        // only if the snapshot covers more than the records.
        QTest::newRow("long file, a byte past the records changed") << "long file" << "tail byte" << false;
        QTest::newRow("no file, still none") << "none" << "" << true;
        QTest::newRow("no file, then one created") << "none" << "create" << false;
        QTest::newRow("unread FIFO left alone") << "fifo" << "" << true;
        QTest::newRow("unread FIFO replaced by a file") << "fifo" << "replace" << false;
    }
    void changedSinceRead()
    {
        QFETCH(QString, start);
        QFETCH(QString, change);
        QFETCH(bool, matches);
        QTemporaryDir dir;
        const QString path = dir.filePath(MonsterFile);
        const std::string name = path.toStdString();
        const QByteArray tail = start == "long file" ? RandomBytes(5000, 4) : QByteArray();
        FileSnapshot read;
        if (start == "fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(path), 0644), 0);
            // A plain open of a FIFO for reading waits for a writer, and none ever comes here;
            // Take has to return without that wait.
            read = FileSnapshot::Take(name);
            QCOMPARE(read.State, FileSnapshot::Kind::Unread);
        } else if (start == "none") {
            read = FileSnapshot::Take(name);
            QCOMPARE(read.State, FileSnapshot::Kind::Missing);
        } else {
            Write(path, Contents + tail);
            // An hour old, so that any later write gives it a time of its own.
            const timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 3600, 0}};
            // Has to be done before the load, whose snapshot is the one compared later. UTIME_OMIT
            // leaves the access time alone.
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path), times, 0), 0);
            TMonsterRoster monsters;
            // This snapshot comes out of the load itself, so the comparison at the end sets one
            // made by LoadRoster against one made by Take.
            read = LoadRoster(monsters, name);
            QCOMPARE(read.State, FileSnapshot::Kind::Read);
        }

        const QString other = dir.filePath("other");
        if (change == "same bytes anew" || change == "replace") {
            Write(other, change == "replace" ? RandomBytes(int(MonsterFileSize), 5) : Contents);
            // The rename puts a new inode under the name, so the row with the same bytes matches
            // only if the inode does not decide. In the FIFO row it also avoids opening the FIFO
            // for writing, which would wait for a reader.
            QCOMPARE(std::rename(QFile::encodeName(other), QFile::encodeName(path)), 0);
        } else if (change == "touch") {
            const timespec times[2] = {{0, UTIME_NOW}, {12345, 0}};
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path), times, 0), 0);
        } else if (change == "one byte") {
            // Byte 1000 lies within the records: 4 * 239 = 956, so it is 44 bytes into record 5.
            ChangeInPlace(path, 1000);
        } else if (change == "tail byte") {
            QFile file(path);
            // The long file has 5000 bytes past the records, so this overwrites a byte and leaves
            // the size as it was. The file is closed at the end of the block, which writes the
            // byte out before the next Take.
            QVERIFY(file.open(QIODevice::ReadWrite) && file.seek(qint64(MonsterFileSize) + 10));
            file.write("x");
        } else if (change == "remove") {
            QVERIFY(QFile::remove(path));
        } else if (change == "create") {
            Write(path, Contents);
        }
        QCOMPARE(FileSnapshot::Take(name).Matches(read), matches);
    }

    void startUpLoad_data()
    {
        QTest::addColumn<QString>("start");  // what stands under the name
        QTest::addColumn<LoadState>("state");
        QTest::addColumn<bool>("stock");     // the roster holds the stock set afterwards
        QTest::addColumn<SaveRisk>("risk");
        QTest::newRow("file") << "file" << LoadState::Read << false << SaveRisk::None;
        QTest::newRow("empty file") << "empty" << LoadState::Read << false << SaveRisk::None;
        QTest::newRow("no file") << "none" << LoadState::Missing << true << SaveRisk::None;
        // A directory counts as no file at all, while the dangling link below counts as something
        // that could not be read and makes a save risky.
        QTest::newRow("directory") << "directory" << LoadState::Missing << true << SaveRisk::None;
        QTest::newRow("FIFO") << "fifo" << LoadState::Unreadable << true << SaveRisk::Unread;
        QTest::newRow("dangling link") << "dangling" << LoadState::Unreadable << true << SaveRisk::Unread;
        // Opens, then fails on the read.
        QTest::newRow("read fails part-way") << "eio" << LoadState::Incomplete << false << SaveRisk::Incomplete;
        QTest::newRow("file changed after the load") << "changed" << LoadState::Read << false
                                                     << SaveRisk::ChangedSince;
    }
    void startUpLoad()
    {
        QFETCH(QString, start);
        QFETCH(LoadState, state);
        QFETCH(bool, stock);
        QFETCH(SaveRisk, risk);
        QTemporaryDir dir;
        const QString path = dir.filePath(MonsterFile);
        const std::string name = path.toStdString();
        // For "eio" the link leads to /proc/self/mem, which opens but fails on a read at offset 0,
        // where no memory is mapped.
        if (start == "file" || start == "changed")
            Write(path, Contents);
        else if (start == "empty")
            Write(path, {});
        else if (start == "directory")
            QVERIFY(QDir(dir.path()).mkdir(MonsterFile));
        else if (start == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(path), 0644), 0);
        else if (start == "dangling")
            QVERIFY(QFile::link(dir.filePath("gone"), path));
        else if (start == "eio")
            QVERIFY(QFile::link("/proc/self/mem", path));

        TMonsterRoster monsters;
        const RosterLoad load = LoadRosterOrStock(monsters, name);
        QCOMPARE(load.State, state);
        // An Unreadable load carries no Failure either; only a read that broke off does.
        QCOMPARE(bool(load.Failure), state == LoadState::Incomplete);
        // The zeros in expected stand as they are for the empty file, which must give an empty
        // roster and not the stock set.
        FileImage image, expected{};
        EncodeRoster(monsters, image);
        if (stock)
            EncodeRoster(StockRoster(), expected);
        else if (start == "file" || start == "changed")
            std::copy(Contents.begin(), Contents.end(), expected.begin());
        if (start != "eio")  // whatever the read got before it failed
            QVERIFY(image == expected);
        // Must come between the load and RiskOfSaving: done earlier, the changed byte would be
        // part of what was loaded and no change would be seen.
        if (start == "changed")
            ChangeInPlace(path, 1000);
        QCOMPARE(RiskOfSaving(load, name), risk);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestFileSnapshot)
#include "tst_filesnapshot.moc"
