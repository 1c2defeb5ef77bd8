// One copy per user: an flock()ed file in a directory that only this user can
// enter, and a local socket beside it on which the first copy listens for the
// requests of later copies. The lock belongs to the open file description, so
// the kernel drops it when the process ends in any way, crashes included; a
// socket file left behind by a killed copy is removed by the next first copy,
// which holds the lock and so knows that nobody listens on it any more.

#include "platform/SingleInstance.h"

#include "platform/Form.h"
#include "platform/OneCopyLock.h"
#include "platform/StartupNotification.h"

#include <QByteArray>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char requestVerb[] = "raise";
constexpr qsizetype maxRequestLength = 4096;
constexpr int connectAttempts = 30;      // the first copy may not listen yet
constexpr int connectTimeoutMs = 200;

void warn(const std::string& what)
{
    std::fprintf(stderr, "%s\n", what.c_str());
}

// The value of an environment variable as this process was started with it.
// The toolkit takes the startup id out of the environment when it connects to
// the display, so the block the kernel keeps is read as well.
std::string startEnvironment(const std::string& variable)
{
    if (const char* value = std::getenv(variable.c_str()); value && *value)
        return value;
    std::FILE* environ = std::fopen("/proc/self/environ", "rb");
    if (!environ)
        return {};
    std::string entry, found;
    for (int c; (c = std::fgetc(environ)) != EOF;) {
        if (c != '\0') {
            entry += char(c);
            continue;
        }
        if (entry.starts_with(variable + "="))
            found = entry.substr(variable.size() + 1);
        entry.clear();
    }
    std::fclose(environ);
    return found;
}

// The desktop's token for the activation that started this copy, if any.
std::string activationToken()
{
    for (const char* variable : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"})
        if (std::string value = startEnvironment(variable); !value.empty())
            return value;
    return {};
}

// Tokens are short printable words; anything else is not passed on.
std::string cleanToken(const QByteArray& token)
{
    for (char c : token)
        if (c <= ' ' || c > '~')
            return {};
    return token.toStdString();
}

} // namespace

struct SingleInstanceGuard::Impl {
    int lockFd = -1;
    bool anotherCopy = false;
    QLocalServer server;
    Form* form = nullptr;

    bool takeLock(const std::string& lockPath);
    void listen(const std::string& socketPath);
    void askRunningCopy(const std::string& socketPath) const;
    void acceptConnection();
    void readRequest(QLocalSocket* client);
    void bringForward(const std::string& token);
};

bool SingleInstanceGuard::Impl::takeLock(const std::string& lockPath)
{
    lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd < 0) {
        warn(lockPath + ": " + std::strerror(errno) + "; running without the one-copy guard");
        return true;
    }
    if (::flock(lockFd, LOCK_EX | LOCK_NB) == 0)
        return true;
    const int error = errno;
    if (error == EWOULDBLOCK)
        return false;
    warn(lockPath + ": " + std::strerror(error) + "; running without the one-copy guard");
    ::close(lockFd);
    lockFd = -1;
    return true;
}

void SingleInstanceGuard::Impl::listen(const std::string& socketPath)
{
    const QString path = QString::fromStdString(socketPath);
    QLocalServer::removeServer(path);
    server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server.listen(path)) {
        warn(socketPath + ": " + server.errorString().toStdString());
        return;
    }
    QObject::connect(&server, &QLocalServer::newConnection, &server, [this] { acceptConnection(); });
}

void SingleInstanceGuard::Impl::askRunningCopy(const std::string& socketPath) const
{
    const QByteArray request = QByteArray(requestVerb) + ' ' + QByteArray::fromStdString(activationToken()) + '\n';
    for (int attempt = 0; attempt < connectAttempts; ++attempt) {
        QLocalSocket socket;
        socket.connectToServer(QString::fromStdString(socketPath));
        if (socket.waitForConnected(connectTimeoutMs)) {
            socket.write(request);
            socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            return;
        }
        QThread::msleep(connectTimeoutMs / 2);
    }
    warn("another copy runs, but it did not answer at " + socketPath);
}

void SingleInstanceGuard::Impl::acceptConnection()
{
    while (QLocalSocket* client = server.nextPendingConnection()) {
        QObject::connect(client, &QLocalSocket::readyRead, client, [this, client] { readRequest(client); });
        QObject::connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        readRequest(client);
    }
}

void SingleInstanceGuard::Impl::readRequest(QLocalSocket* client)
{
    if (!client->canReadLine()) {
        if (client->bytesAvailable() > maxRequestLength)
            client->abort();
        return;
    }
    const QByteArray line = client->readLine(maxRequestLength).trimmed();
    client->disconnectFromServer();
    const qsizetype space = line.indexOf(' ');
    if (line.left(space < 0 ? line.size() : space) != requestVerb)
        return;
    bringForward(space < 0 ? std::string() : cleanToken(line.mid(space + 1)));
}

// A request that comes while the window is not up yet (the start-up warning
// is open, or the file is being read) does not show it: it shows on its own a
// moment later, in front, and must not be shown before its time; only the
// warning comes forward then.
void SingleInstanceGuard::Impl::bringForward(const std::string& token)
{
    if (form)
        form->BringToFront(token);
    else
        Form::BringModalBoxToFront(token);
}

SingleInstanceGuard::SingleInstanceGuard(const std::string& name)
    : impl_(std::make_unique<Impl>())
{
    const std::optional<std::string> directory = OneCopyDirectory(name, true);
    if (!directory)
        return;
    const std::string base = *directory + "/" + name;
    impl_->anotherCopy = !impl_->takeLock(base + ".lock");
    if (impl_->anotherCopy) {
        impl_->askRunningCopy(base + ".socket");
        // This copy shows no window, so the toolkit would leave the
        // launcher's start-up sequence open.
        CompleteStartup(startEnvironment("DESKTOP_STARTUP_ID"));
    } else if (impl_->lockFd >= 0)
        impl_->listen(base + ".socket");
}

SingleInstanceGuard::~SingleInstanceGuard()
{
    impl_->server.close();
    if (impl_->lockFd >= 0)
        ::close(impl_->lockFd);
}

bool SingleInstanceGuard::AnotherCopyRuns() const
{
    return impl_->anotherCopy;
}

void SingleInstanceGuard::Serve(Form& form)
{
    impl_->form = &form;
}
