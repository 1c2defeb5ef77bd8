// One copy per user: an flock()ed file in a directory that only this user can
// enter, and a Unix socket beside it on which the first copy listens for the
// requests of later copies, watched by the event loop. The lock belongs to the
// open file description, so the kernel drops it when the process ends in any
// way, crashes included; a socket file left behind by a killed copy is removed
// by the next first copy, which holds the lock and so knows that nobody
// listens on it any more. Plain sockets rather than the toolkit's network
// module: one line a start does not pay for the libraries that module maps.

#include "platform/SingleInstance.h"

#include "platform/core/Errors.h"
#include "platform/core/FileDescriptor.h"
#include "platform/core/OneCopyLock.h"
#include "platform/Form.h"
#include "platform/qt/StartupNotification.h"

#include <QByteArray>
#include <QSocketNotifier>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr char requestVerb[] = "raise";
constexpr qsizetype maxRequestLength = 4096;
constexpr int connectAttempts = 30;      // the first copy may not listen yet
constexpr int connectTimeoutMs = 200;
constexpr int listenBacklog = 8;

void warn(const std::string& what)
{
    std::fprintf(stderr, "%s\n", what.c_str());
}

// The address of the socket file at path; false when the path is too long
// for one.
bool socketAddress(const std::string& path, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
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

// A later copy that has connected, and what it has sent so far.
struct Client {
    FileDescriptor socket;
    std::unique_ptr<QSocketNotifier> readable;
    QByteArray received;
};

struct SingleInstanceGuard::Impl {
    FileDescriptor lock;
    bool anotherCopy = false;
    bool handedOver = false;
    FileDescriptor server;
    std::string serverPath;
    std::unique_ptr<QSocketNotifier> incoming;
    std::list<Client> clients;
    Form* form = nullptr;

    bool takeLock(const std::string& lockPath);
    void listen(const std::string& socketPath);
    bool askRunningCopy(const std::string& socketPath) const;
    void acceptConnection();
    void readRequest(std::list<Client>::iterator client);
    void bringForward(const std::string& token);
};

bool SingleInstanceGuard::Impl::takeLock(const std::string& lockPath)
{
    try {
        lock = FileDescriptor::Open(lockPath, O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
        return lock.TryLock(LOCK_EX);
    } catch (const EInOutError& error) {
        warn(lockPath + ": " + std::strerror(error.ErrorCode()) + "; running without the one-copy guard");
        lock = FileDescriptor();
        return true;
    }
}

void SingleInstanceGuard::Impl::listen(const std::string& socketPath)
{
    sockaddr_un address;
    if (!socketAddress(socketPath, address)) {
        warn(socketPath + ": path too long for a socket");
        return;
    }
    // Nobody listens on a socket file left here: this copy holds the lock.
    ::unlink(socketPath.c_str());
    FileDescriptor socket = FileDescriptor::Adopt(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket.IsOpen()
        || ::bind(socket.Native(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::chmod(socketPath.c_str(), 0600) != 0 || ::listen(socket.Native(), listenBacklog) != 0) {
        warn(socketPath + ": " + std::strerror(errno));
        if (socket.IsOpen())
            ::unlink(socketPath.c_str());
        return;
    }
    server = std::move(socket);
    serverPath = socketPath;
    incoming = std::make_unique<QSocketNotifier>(server.Native(), QSocketNotifier::Read);
    QObject::connect(incoming.get(), &QSocketNotifier::activated, incoming.get(), [this] { acceptConnection(); });
}

// True when the whole request reached the running copy.
bool SingleInstanceGuard::Impl::askRunningCopy(const std::string& socketPath) const
{
    const std::string request = std::string(requestVerb) + ' ' + activationToken() + '\n';
    sockaddr_un address;
    if (!socketAddress(socketPath, address)) {
        warn(socketPath + ": path too long for a socket");
        return false;
    }
    for (int attempt = 0; attempt < connectAttempts; ++attempt) {
        const FileDescriptor socket = FileDescriptor::Adopt(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (socket.IsOpen()
            && ::connect(socket.Native(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            const timeval timeout{1, 0};
            ::setsockopt(socket.Native(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
            for (std::size_t sent = 0; sent < request.size();) {
                const ssize_t n = ::send(socket.Native(), request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0) {
                    warn("another copy runs, but the request to come forward did not reach it at " + socketPath);
                    return false;
                }
                sent += std::size_t(n);
            }
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(connectTimeoutMs / 2));
    }
    warn("another copy runs, but it did not answer at " + socketPath);
    return false;
}

void SingleInstanceGuard::Impl::acceptConnection()
{
    for (int fd; (fd = ::accept4(server.Native(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0;) {
        clients.emplace_front();
        const auto client = clients.begin();
        client->socket = FileDescriptor::Adopt(fd);
        client->readable = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(client->readable.get(), &QSocketNotifier::activated, client->readable.get(),
                         [this, client] { readRequest(client); });
        readRequest(client);
    }
}

// Reads what the client has sent; once a whole line has come (or the client
// has gone, or sent too much), acts on it and drops the client.
void SingleInstanceGuard::Impl::readRequest(std::list<Client>::iterator client)
{
    char buffer[512];
    bool done = false;
    for (;;) {
        const ssize_t n = ::read(client->socket.Native(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (n <= 0) {
            done = true;
            break;
        }
        client->received.append(buffer, n);
        if (client->received.contains('\n') || client->received.size() > maxRequestLength) {
            done = true;
            break;
        }
    }
    if (!done)
        return;
    const qsizetype end = client->received.indexOf('\n');
    const QByteArray line = end < 0 || end > maxRequestLength ? QByteArray() : client->received.left(end).trimmed();
    // The notifier may not go while it runs this.
    client->readable->setEnabled(false);
    client->readable.release()->deleteLater();
    clients.erase(client);
    if (line.isEmpty())
        return;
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
        impl_->handedOver = impl_->askRunningCopy(base + ".socket");
        // This copy shows no window, so the toolkit would leave the
        // launcher's start-up sequence open.
        CompleteStartup(startEnvironment("DESKTOP_STARTUP_ID"));
    } else if (impl_->lock.IsOpen())
        impl_->listen(base + ".socket");
}

SingleInstanceGuard::~SingleInstanceGuard()
{
    impl_->clients.clear();
    impl_->incoming.reset();
    // The socket file goes while this copy still holds the lock.
    if (!impl_->serverPath.empty())
        ::unlink(impl_->serverPath.c_str());
    impl_->lock = FileDescriptor();
}

bool SingleInstanceGuard::AnotherCopyRuns() const
{
    return impl_->anotherCopy;
}

bool SingleInstanceGuard::HandedOver() const
{
    return impl_->handedOver;
}

void SingleInstanceGuard::Serve(Form& form)
{
    impl_->form = &form;
}
