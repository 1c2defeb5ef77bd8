// One copy per user, tried with real processes: the probe program starts the
// way the editor does. Each test gets its own runtime directory, so that the
// cases do not meet each other or a copy of the editor that happens to run.

#include "tests/support/ScratchDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QtTest>

#include <memory>

#include <cstring>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString ProbeName = QStringLiteral("singleinstance_probe");
constexpr int Nobody = 65534;

QString ProbePath()
{
    return QCoreApplication::applicationDirPath() + '/' + ProbeName;
}

// One started copy of the probe, with its output collected line by line.
class Copy {
public:
    Copy(const QProcessEnvironment& environment, const QStringList& wrapper = {})
    {
        process_.setProcessEnvironment(environment);
        QStringList arguments = wrapper;
        arguments << ProbePath();
        const QString program = arguments.takeFirst();
        process_.start(program, arguments);
    }
    ~Copy()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    // Waits for a line of output, up to the deadline.
    bool Says(const QByteArray& line, int timeoutMs = 10000)
    {
        QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            while (process_.canReadLine()) {
                const QByteArray got = process_.readLine().trimmed();
                if (got == line)
                    return true;
            }
            if (deadline.hasExpired() || process_.state() == QProcess::NotRunning)
                return false;
            process_.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        }
    }
    bool EndsWith(int exitCode, int timeoutMs = 10000)
    {
        return process_.waitForFinished(timeoutMs) && process_.exitStatus() == QProcess::NormalExit
            && process_.exitCode() == exitCode;
    }
    void Kill()
    {
        ::kill(pid_t(process_.processId()), SIGKILL);
        process_.waitForFinished(5000);
    }
    QByteArray Errors() { return process_.readAllStandardError(); }

private:
    QProcess process_;
};

// Takes the one-copy lock as a running copy would; the descriptor, or -1.
int HoldLock(const QString& path)
{
    const int lock = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock >= 0 && ::flock(lock, LOCK_EX) != 0) {
        ::close(lock);
        return -1;
    }
    return lock;
}

QProcessEnvironment EnvironmentWithRuntime(const QString& runtimeDir)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", runtimeDir);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.remove("DESKTOP_STARTUP_ID");
    environment.remove("XDG_ACTIVATION_TOKEN");
    return environment;
}

// Runs the second copy and checks that it ends without a window and that the
// first one comes forward, with the activation token it was handed.
void CheckSecondCopyRaisesFirst(Copy& first, const QProcessEnvironment& environment,
                                const QByteArray& token = {})
{
    Copy second(environment);
    QVERIFY(second.Says("another copy"));
    QVERIFY(second.Says("brought forward"));
    QVERIFY(second.EndsWith(0));
    const QByteArray forward = token.isEmpty() ? "forward" : "forward " + token;
    QVERIFY2(first.Says(forward), "the running copy did not come forward: " + forward);
}

} // namespace

class TstSingleInstance : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        runtime_ = std::make_unique<ScratchDir>();
        QVERIFY(runtime_->IsValid());
        QVERIFY(QFile::setPermissions(runtime_->Path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    // The second copy hands on the desktop's activation token where it has one.
    void secondCopyRaisesFirstAndEnds_data()
    {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QByteArray>("handedOn");
        QTest::newRow("no token") << QString() << QString() << QByteArray();
        QTest::newRow("X11 startup id") << "DESKTOP_STARTUP_ID" << "probe-1_TIME42" << QByteArray("probe-1_TIME42");
        QTest::newRow("Wayland activation token") << "XDG_ACTIVATION_TOKEN" << "a1b2c3" << QByteArray("a1b2c3");
        QTest::newRow("token with blanks") << "XDG_ACTIVATION_TOKEN" << "not a token" << QByteArray();
    }
    void secondCopyRaisesFirstAndEnds()
    {
        QFETCH(QString, variable);
        QFETCH(QString, token);
        QFETCH(QByteArray, handedOn);
        QProcessEnvironment environment = EnvironmentWithRuntime(runtime_->Path());
        Copy first(environment);
        QVERIFY(first.Says("ready"));
        if (!variable.isEmpty())
            environment.insert(variable, token);
        CheckSecondCopyRaisesFirst(first, environment, handedOn);
        QVERIFY(first.Says("ready"));
        CheckSecondCopyRaisesFirst(first, environment, handedOn);
    }

    // What arrives on the socket besides a raise request is dropped: a
    // connection that sends nothing, an unknown verb, a line too long, bytes
    // without a line end; the running copy stays where it is and still
    // answers the next copy.
    void strayConnectionsAreIgnored()
    {
        const QProcessEnvironment environment = EnvironmentWithRuntime(runtime_->Path());
        Copy first(environment);
        QVERIFY(first.Says("ready"));
        const QByteArray path = QFile::encodeName(runtime_->Path(ProbeName + ".socket"));
        const QByteArray strays[] = {QByteArray(), "lower the window\n", "raise " + QByteArray(5000, 'x') + "\n",
                                     QByteArray(5000, 'y')};
        for (const QByteArray& stray : strays) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            QVERIFY(fd >= 0);
            const auto closeIt = qScopeGuard([fd] { ::close(fd); });
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            QVERIFY(std::size_t(path.size()) < sizeof address.sun_path);
            std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
            QVERIFY(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
            if (!stray.isEmpty())
                (void)::send(fd, stray.constData(), std::size_t(stray.size()), MSG_NOSIGNAL);
        }
        QVERIFY2(!first.Says("forward", 500), "a stray connection brought the window forward");
        CheckSecondCopyRaisesFirst(first, environment);
    }

    void killedCopyLeavesNoLockBehind()
    {
        const QProcessEnvironment environment = EnvironmentWithRuntime(runtime_->Path());
        {
            Copy crashed(environment);
            QVERIFY(crashed.Says("ready"));
            crashed.Kill();
        }
        QVERIFY2(QFile::exists(runtime_->Path(ProbeName + ".socket")), "the killed copy left no socket");
        Copy next(environment);
        QVERIFY2(next.Says("ready"), "a start after a killed copy did not run");
        CheckSecondCopyRaisesFirst(next, environment);
    }

    // A copy that holds the lock but takes no request (hung, say): a later
    // copy does not claim to have brought it forward, and ends with an error.
    void unreachedCopyIsNotReportedAsBroughtForward()
    {
        const int lock = HoldLock(runtime_->Path(ProbeName + ".lock"));
        QVERIFY(lock >= 0);
        const auto release = qScopeGuard([lock] { ::close(lock); });
        Copy second(EnvironmentWithRuntime(runtime_->Path()));
        QVERIFY(second.Says("another copy, not reached"));
        QVERIFY(second.EndsWith(1));
        QVERIFY(second.Errors().contains("did not answer"));
    }

    // A copy that takes the request but gives no answer (one that cannot
    // tell, or is stuck): the later copy ends as handed over, without
    // claiming that the window came.
    void unansweredRequestIsNotReportedAsBroughtForward()
    {
        const int lock = HoldLock(runtime_->Path(ProbeName + ".lock"));
        QVERIFY(lock >= 0);
        const auto release = qScopeGuard([lock] { ::close(lock); });
        const QByteArray path = QFile::encodeName(runtime_->Path(ProbeName + ".socket"));
        const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        QVERIFY(listener >= 0);
        const auto closeIt = qScopeGuard([listener] { ::close(listener); });
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
        QVERIFY(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
        QVERIFY(::listen(listener, 4) == 0);

        Copy second(EnvironmentWithRuntime(runtime_->Path()));
        QVERIFY(second.EndsWith(0));
        QVERIFY(second.Says("another copy"));
        QVERIFY(!second.Says("brought forward"));
    }

    // A runtime directory that others could reach is passed over: the lock
    // goes to the private fallback directory, and copies still see each other.
    void unsafeRuntimeDirectoryIsPassedOver_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("open to others") << "mode 0755";
        QTest::newRow("symbolic link") << "link";
        QTest::newRow("relative path") << "relative";
        QTest::newRow("owned by another user") << "foreign owner";
    }
    void unsafeRuntimeDirectoryIsPassedOver()
    {
        QFETCH(QString, kind);
        // The copies take the fallback directory of this user, the one in
        // /tmp that a real editor would use too: the probe's files are
        // taken away afterwards, and the directory when the test made it.
        const QByteArray fallback = "/tmp/monedit-" + QByteArray::number(::geteuid());
        const bool fallbackExisted = QFileInfo::exists(QString::fromLocal8Bit(fallback));
        const auto tidy = qScopeGuard([&] {
            for (const char* suffix : {".lock", ".socket"})
                QFile::remove(QString::fromLocal8Bit(fallback) + '/' + ProbeName + suffix);
            if (!fallbackExisted)
                ::rmdir(fallback.constData());
        });
        const QString target = runtime_->Path("target");
        QVERIFY(QDir().mkdir(target));
        QVERIFY(::chmod(target.toLocal8Bit(), 0700) == 0);
        QString runtime = target;
        if (kind == "mode 0755") {
            QVERIFY(::chmod(target.toLocal8Bit(), 0755) == 0);
        } else if (kind == "link") {
            runtime = runtime_->Path("link");
            QVERIFY(QFile::link(target, runtime));
        } else if (kind == "relative") {
            runtime = QDir::current().relativeFilePath(target);
        } else {
            if (::geteuid() != 0)
                QSKIP("only root can give a directory to another user");
            QVERIFY(::chown(target.toLocal8Bit(), Nobody, Nobody) == 0);
        }

        const QProcessEnvironment environment = EnvironmentWithRuntime(runtime);
        Copy first(environment);
        QVERIFY(first.Says("ready"));
        CheckSecondCopyRaisesFirst(first, environment);
        QVERIFY2(QDir(target).isEmpty(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
                 "the guard used a directory that is not private");
    }

    // The fallback directory in /tmp is used only when it is this user's own
    // with mode 0700; otherwise the program runs, unguarded, and says why.
    // Tried as an unprivileged user whose fallback directory root prepared.
    void foreignFallbackDirectoryIsRefused()
    {
        if (::geteuid() != 0)
            QSKIP("needs root to prepare another user's directory in /tmp");
        const QByteArray fallback = "/tmp/monedit-" + QByteArray::number(Nobody);
        struct stat before {};
        const bool existed = ::lstat(fallback, &before) == 0;
        if (!existed)
            QVERIFY(::mkdir(fallback, 0700) == 0);
        QVERIFY(::chown(fallback, 0, 0) == 0);
        const auto restore = qScopeGuard([&] {
            if (!existed)
                ::rmdir(fallback);
            else if (::chown(fallback, before.st_uid, before.st_gid) != 0)
                qWarning("could not give %s back to its owner", fallback.constData());
        });

        QProcessEnvironment environment = EnvironmentWithRuntime({});
        environment.remove("XDG_RUNTIME_DIR");
        const QStringList asNobody{"setpriv", QString("--reuid=%1").arg(Nobody),
                                   QString("--regid=%1").arg(Nobody), "--clear-groups"};
        Copy first(environment, asNobody);
        QVERIFY(first.Says("ready"));
        Copy second(environment, asNobody);
        QVERIFY2(second.Says("ready"), "an unguarded start did not run");
        QVERIFY(second.Errors().contains("without the one-copy guard"));
    }

private:
    std::unique_ptr<ScratchDir> runtime_;
};

QTEST_GUILESS_MAIN(TstSingleInstance)
#include "tst_singleinstance.moc"
