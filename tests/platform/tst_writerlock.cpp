// The writer lock of a file: a second taker waits its time and then fails
// with the operator's message, naming the holder, two names of one file
// share one lock, a taker that waited on a file renamed over takes the new
// one's, a lock given back in the meantime is taken, and the lock works in a
// directory that takes no new file or cannot be listed, taken by another
// process of an unprivileged user ("--child", run through setpriv when the
// suite runs as root).

#include "platform/core/Errors.h"
#include "platform/core/SafeWrite.h"
#include "platform/core/WriterLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

constexpr uid_t Nobody = 65534;
// The holder is named when this user can see it: by the process that holds
// the lock (this test program itself, here).
QString BusyText(const QString& holder = {})
{
    return "Another program" + (holder.isEmpty() ? QString() : " (" + holder + ")")
           + " is writing vmobs.dat; nothing was saved. Try again when it has finished.";
}
const QString Busy = BusyText(QStringLiteral("tst_writerlock, process %1").arg(::getpid()));

// "ok" when the lock was taken within wait, else the error's text.
QString Take(const QString& fileName, std::chrono::milliseconds wait, std::optional<WriterLock>& lock)
{
    try {
        lock.emplace(fileName.toStdString(), wait);
        return "ok";
    } catch (const EInOutError& e) {
        return QString::fromStdString(e.what());
    }
}

// What a child does: takes the lock of its argument with a wait of 300 ms
// and prints the outcome.
int RunChild(const char* fileName)
{
    std::optional<WriterLock> lock;
    std::fputs(Take(fileName, 300ms, lock).toLocal8Bit().constData(), stdout);
    return 0;
}

void Plant(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write("monsters"), qint64(8));
}

} // namespace

class TestWriterLock : public QObject {
    Q_OBJECT

private slots:
    void secondTakerWaitsThenFails_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("shared");  // both names take one lock
        QTest::newRow("one name") << "game/vmobs.dat" << "game/vmobs.dat" << true;
        QTest::newRow("a link from another directory") << "game/vmobs.dat" << "other/vmobs.dat" << true;
        QTest::newRow("no file yet: its directory") << "game/new/vmobs.dat" << "game/new/vmobs.dat" << true;
        QTest::newRow("files of two directories") << "game/vmobs.dat" << "game/new/vmobs.dat" << false;
        // As a save does it, between the two takers: the holder's lock stays
        // with the old file, and the rename was its last write.
        QTest::newRow("the file renamed over meanwhile: the new one is free")
            << "game/vmobs.dat" << "game/vmobs.dat" << false;
    }
    void secondTakerWaitsThenFails()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, shared);
        QTemporaryDir tmp;
        const QDir root(tmp.path());
        QVERIFY(root.mkpath("game/new") && root.mkpath("other"));
        Plant(root.filePath("game/vmobs.dat"));
        QVERIFY(QFile::link("../game/vmobs.dat", root.filePath("other/vmobs.dat")));

        std::optional<WriterLock> holder, taker;
        QCOMPARE(Take(root.filePath(first), 0ms, holder), QString("ok"));
        if (QByteArray(QTest::currentDataTag()).contains("renamed")) {
            Plant(root.filePath("game/new.tmp"));
            QVERIFY(std::rename(QFile::encodeName(root.filePath("game/new.tmp")),
                                QFile::encodeName(root.filePath("game/vmobs.dat"))) == 0);
        }
        // A lock that is free is had without waiting at all; a held one is
        // waited for as long as asked.
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(Take(root.filePath(second), shared ? 300ms : 0ms, taker), shared ? Busy : QString("ok"));
        if (!shared)
            return;
        QVERIFY(clock.elapsed() >= 300);
        holder.reset();
        QCOMPARE(Take(root.filePath(second), 0ms, taker), QString("ok"));
        QCOMPARE(QDir(root.filePath("game")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({"new", "vmobs.dat"}));
    }

    // A taker that waited on the file that a save then renamed a new one
    // over takes the new file's lock once the holder gives the old one back,
    // and keeps the next taker out.
    void waiterFollowsTheFileRenamedOver()
    {
        QTemporaryDir tmp;
        const QString file = tmp.filePath("vmobs.dat");
        Plant(file);
        auto holder = std::make_unique<WriterLock>(file.toStdString());
        std::optional<WriterLock> waiter;
        QString waited;
        std::thread wait([&] { waited = Take(file, 5000ms, waiter); });
        std::this_thread::sleep_for(100ms);
        const unsigned char bytes[] = "new monsters";
        WriteFileSafely(file.toStdString(), std::span(bytes));
        std::this_thread::sleep_for(100ms);
        holder.reset();
        wait.join();
        QCOMPARE(waited, QString("ok"));
        std::optional<WriterLock> third;
        QCOMPARE(Take(file, 0ms, third), Busy);
        waiter.reset();
        QCOMPARE(Take(file, 0ms, third), QString("ok"));
    }

    void lockGivenBackWhileWaitingIsTaken()
    {
        QTemporaryDir tmp;
        const QString file = tmp.filePath("vmobs.dat");
        auto holder = std::make_unique<WriterLock>(file.toStdString());
        std::thread giveBack([&holder] {
            std::this_thread::sleep_for(200ms);
            holder.reset();
        });
        QElapsedTimer clock;
        clock.start();
        std::optional<WriterLock> taker;
        const QString outcome = Take(file, 5000ms, taker);
        giveBack.join();
        QCOMPARE(outcome, QString("ok"));
        QVERIFY(clock.elapsed() >= 200);
    }

    void directoryThatTakesNoNewFile_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("read-only directory") << 0555;
        QTest::newRow("directory that cannot be listed but takes new files") << 0333;
        QTest::newRow("directory that can only be entered") << 0111;
    }
    // The directory is read-only or unlistable to the taker, an unprivileged
    // user in a process of its own; the lock held here keeps it out until
    // given back.
    void directoryThatTakesNoNewFile()
    {
        QFETCH(int, mode);
        QTemporaryDir tmp, programDir;
        const uid_t taker = ::geteuid() == 0 ? Nobody : ::geteuid();
        const QString game = tmp.filePath("game");
        QVERIFY(QDir().mkdir(game));
        const QString file = game + "/vmobs.dat";
        Plant(file);
        QVERIFY(::chown(QFile::encodeName(file), taker, taker) == 0);
        QVERIFY(::chmod(QFile::encodeName(tmp.path()), 0755) == 0 && ::chmod(QFile::encodeName(game), mode) == 0);

        // A copy of this program that the taker can reach.
        QVERIFY(::chmod(QFile::encodeName(programDir.path()), 0755) == 0);
        const QString program = programDir.filePath(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), program));
        const auto child = [&] {
            QProcess process;
            QStringList arguments{program, "--child", file};
            if (taker != ::geteuid())
                arguments = QStringList{QStringLiteral("--reuid=%1").arg(taker), QStringLiteral("--regid=%1").arg(taker),
                                        "--clear-groups"} + arguments;
            process.start(taker != ::geteuid() ? "setpriv" : arguments.takeFirst(), arguments);
            if (!process.waitForFinished(60000) || process.exitCode() != 0)
                return "child failed: " + QString::fromLocal8Bit(process.readAllStandardError());
            return QString::fromLocal8Bit(process.readAllStandardOutput());
        };

        auto holder = std::make_unique<WriterLock>(file.toStdString());
        // Another user's process cannot see which process holds the lock.
        QCOMPARE(child(), taker != ::geteuid() ? BusyText() : Busy);
        holder.reset();
        QCOMPARE(child(), QString("ok"));
        QCOMPARE(QDir(game).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"vmobs.dat"});
        ::chmod(QFile::encodeName(game), 0755);
    }
};

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0)
        return RunChild(argv[2]);
    QCoreApplication app(argc, argv);
    TestWriterLock test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_writerlock.moc"
