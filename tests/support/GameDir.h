#pragma once
// A scratch game directory for tests that run a child copy of themselves
// ("--child op ...") in it, as an unprivileged user when the suite runs as
// root, so that permissions hold for the child as they would for a player.

#include "tests/support/ScratchDir.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

inline const QString GameFile = QStringLiteral("vmobs.dat");

inline constexpr uid_t Nobody = 65534;
// A user of no account, owner of "another user's" files.
inline constexpr uid_t Stranger = 4242;

// Who a child runs as: the unprivileged user when the suite runs as root
// (else this user), this user whoever it is, or the stranger (root only).
enum class As { Unprivileged, Self, Stranger };

// How a child ended: what it printed, or that it was killed.
struct ChildEnd {
    bool killed = false;
    QString output;
};

// A file that a child needs (the test program, a preloaded library): as root,
// a copy where the unprivileged user can reach it, whatever directory the
// build is in; otherwise the file itself.
inline QString ReachableByChild(const QString& file)
{
    static QTemporaryDir dir;
    static QMap<QString, QString> copies;
    if (geteuid() != 0)
        return file;
    if (!copies.contains(file)) {
        ::chmod(QFile::encodeName(dir.path()), 0755);
        const QString copy = dir.path() + "/" + QFileInfo(file).fileName();
        copies[file] = QFile::copy(file, copy) ? copy : file;
    }
    return copies[file];
}

// The game directory is a folder of a scratch directory. As root it belongs
// to the unprivileged user, so that a child running as that user meets the
// permissions set here.
class GameDir {
public:
    GameDir() : dir_(scratch_.Path("game"))
    {
        QDir().mkdir(dir_);
        if (geteuid() == 0) {
            ::chmod(QFile::encodeName(scratch_.Path()), 0755);
            GiveAway(dir_);
        }
    }
    ~GameDir() { SetMode(dir_, 0755); }

    QString Path(const QString& name = GameFile) const { return dir_ + "/" + name; }
    std::string StdPath(const QString& name = GameFile) const { return Path(name).toStdString(); }
    const QString& Dir() const { return dir_; }

    void Plant(const QByteArray& bytes, int mode = 0644, const QString& name = GameFile) const
    {
        QVERIFY(scratch_.Write(bytes, "game/" + name, mode));
        if (geteuid() == 0)
            GiveAway(Path(name));
    }
    QByteArray Read(const QString& name = GameFile) const { return scratch_.Read("game/" + name); }
    QStringList Entries(const QString& folder = {}) const
    {
        return scratch_.Entries(folder.isEmpty() ? QString("game") : "game/" + folder);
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

    // This test program, where a child can reach it.
    static QString Program() { return ReachableByChild(QCoreApplication::applicationFilePath()); }

    // This test program as a child, run by setpriv as that user when it is
    // not this one.
    static QStringList ChildCommand(As user)
    {
        const uid_t uid = user == As::Stranger ? Stranger : user == As::Self ? geteuid() : geteuid() == 0 ? Nobody : geteuid();
        if (uid == geteuid())
            return {Program()};
        return {"setpriv", QStringLiteral("--reuid=%1").arg(uid), QStringLiteral("--regid=%1").arg(uid), "--clear-groups",
                Program()};
    }

    static void SetMode(const QString& path, int mode) { ::chmod(QFile::encodeName(path), mode_t(mode)); }
    // Gives a file or a link itself to a user (root only).
    static void SetOwner(const QString& path, uid_t user) { QVERIFY(::lchown(QFile::encodeName(path), user, user) == 0); }

private:
    static void GiveAway(const QString& path) { SetOwner(path, Nobody); }

    ScratchDir scratch_;
    QString dir_;
};
