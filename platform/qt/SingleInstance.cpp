// One copy per user: an flock()ed file in a directory that only this user can
// enter, and a Unix socket beside it on which the first copy listens for the
// requests of later copies, watched by the event loop. The lock belongs to the
// open file description, so the kernel drops it when the process ends in any
// way, crashes included; a socket file left behind by a killed copy is removed
// by the next first copy, which holds the lock and so knows that nobody
// listens on it any more. Plain sockets rather than the toolkit's network
// module: one line a start does not pay for the libraries that module maps.

#include "platform/SingleInstance.h"

#include "platform/Form.h"
#include "platform/core/Errors.h"
#include "platform/core/FileDescriptor.h"
#include "platform/core/posix/PosixFile.h"
#include "platform/desktop/OneCopyLock.h"
#include "platform/desktop/Warning.h"
#include "platform/qt/StartupNotification.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <chrono>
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

constexpr char RequestVerb[] = "raise";
// The running copy's answer, one word on a line.
constexpr char BroughtAnswer[] = "brought";
constexpr char AskedAnswer[] = "asked";
constexpr char UnableAnswer[] = "unable";
constexpr int AnswerTimeoutS = 2;
constexpr qsizetype MaxRequestLength = 4096;
constexpr int ConnectAttempts = 30;      // the first copy may not listen yet
constexpr int ConnectTimeoutMs = 200;
constexpr int ListenBacklog = 8;

// The address of the socket file at path; false when the path is too long
// for one.
bool SocketAddress(const std::string& path, sockaddr_un& address)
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
std::string StartEnvironment(const std::string& variable)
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
std::string ActivationToken()
{
    for (const char* variable : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"})
        if (std::string value = StartEnvironment(variable); !value.empty())
            return value;
    return {};
}

// Tokens are short printable words; anything else is not passed on.
std::string CleanToken(const QByteArray& token)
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
    Forward outcome = Forward::NotReached;
    FileDescriptor server;
    std::string serverPath;
    std::unique_ptr<QSocketNotifier> incoming;
    std::list<Client> clients;
    Form* form = nullptr;

    bool TakeLock(const std::string& lockPath);
    void Listen(const std::string& socketPath);
    Forward AskRunningCopy(const std::string& socketPath) const;
    void AcceptConnection();
    void ReadRequest(std::list<Client>::iterator client);
    Forward BringForward(const std::string& token);
};

bool SingleInstanceGuard::Impl::TakeLock(const std::string& lockPath)
{
    try {
        lock = FileDescriptor::Open(lockPath, O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
        return TryLock(lock, LOCK_EX);
    } catch (const EInOutError& error) {
        Warn(lockPath + ": " + std::strerror(error.ErrorCode()) + "; running without the one-copy guard");
        lock = FileDescriptor();
        return true;
    }
}

void SingleInstanceGuard::Impl::Listen(const std::string& socketPath)
{
    sockaddr_un address;
    if (!SocketAddress(socketPath, address)) {
        Warn(socketPath + ": path too long for a socket");
        return;
    }
    // Nobody listens on a socket file left here: this copy holds the lock.
    ::unlink(socketPath.c_str());
    FileDescriptor socket = FileDescriptor::Adopt(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket.IsOpen()
        || ::bind(socket.Native(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::chmod(socketPath.c_str(), 0600) != 0 || ::listen(socket.Native(), ListenBacklog) != 0) {
        Warn(socketPath + ": " + std::strerror(errno));
        if (socket.IsOpen())
            ::unlink(socketPath.c_str());
        return;
    }
    server = std::move(socket);
    serverPath = socketPath;
    incoming = std::make_unique<QSocketNotifier>(server.Native(), QSocketNotifier::Read);
    QObject::connect(incoming.get(), &QSocketNotifier::activated, incoming.get(), [this] { AcceptConnection(); });
}

namespace {

// The running copy's answer to a request sent on socket; Unable when it
// gives none (a copy that does not answer, or that went meanwhile).
SingleInstanceGuard::Forward ReadAnswer(const FileDescriptor& socket)
{
    const timeval timeout{AnswerTimeoutS, 0};
    ::setsockopt(socket.Native(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string answer;
    char buffer[32];
    while (answer.find('\n') == std::string::npos && answer.size() < sizeof buffer) {
        const ssize_t n = ::read(socket.Native(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        answer.append(buffer, std::size_t(n));
    }
    answer = answer.substr(0, answer.find('\n'));
    if (answer == BroughtAnswer)
        return SingleInstanceGuard::Forward::Brought;
    if (answer == AskedAnswer)
        return SingleInstanceGuard::Forward::Asked;
    return SingleInstanceGuard::Forward::Unable;
}

const char* AnswerOf(SingleInstanceGuard::Forward outcome)
{
    switch (outcome) {
    case SingleInstanceGuard::Forward::Brought:
        return BroughtAnswer;
    case SingleInstanceGuard::Forward::Asked:
        return AskedAnswer;
    default:
        return UnableAnswer;
    }
}

} // namespace

// Sends the request and reads the answer; NotReached when the request did
// not reach the running copy.
SingleInstanceGuard::Forward SingleInstanceGuard::Impl::AskRunningCopy(const std::string& socketPath) const
{
    const std::string request = std::string(RequestVerb) + ' ' + ActivationToken() + '\n';
    sockaddr_un address;
    if (!SocketAddress(socketPath, address)) {
        Warn(socketPath + ": path too long for a socket");
        return Forward::NotReached;
    }
    for (int attempt = 0; attempt < ConnectAttempts; ++attempt) {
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
                    Warn("another copy runs, but the request to come forward did not reach it at " + socketPath);
                    return Forward::NotReached;
                }
                sent += std::size_t(n);
            }
            return ReadAnswer(socket);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(ConnectTimeoutMs / 2));
    }
    Warn("another copy runs, but it did not answer at " + socketPath);
    return Forward::NotReached;
}

void SingleInstanceGuard::Impl::AcceptConnection()
{
    for (int fd; (fd = ::accept4(server.Native(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0;) {
        clients.emplace_front();
        const auto client = clients.begin();
        client->socket = FileDescriptor::Adopt(fd);
        client->readable = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(client->readable.get(), &QSocketNotifier::activated, client->readable.get(),
                         [this, client] { ReadRequest(client); });
        ReadRequest(client);
    }
}

// Reads what the client has sent; once a whole line has come (or the client
// has gone, or sent too much), acts on it and drops the client.
void SingleInstanceGuard::Impl::ReadRequest(std::list<Client>::iterator client)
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
        if (client->received.contains('\n') || client->received.size() > MaxRequestLength) {
            done = true;
            break;
        }
    }
    if (!done)
        return;
    const qsizetype end = client->received.indexOf('\n');
    const QByteArray line = end < 0 || end > MaxRequestLength ? QByteArray() : client->received.left(end).trimmed();
    const qsizetype space = line.indexOf(' ');
    if (!line.isEmpty() && line.left(space < 0 ? line.size() : space) == RequestVerb) {
        const Forward outcome = BringForward(space < 0 ? std::string() : CleanToken(line.mid(space + 1)));
        // One short line on a fresh socket: it fits, or the later copy has
        // gone and does not need it.
        const std::string answer = std::string(AnswerOf(outcome)) + '\n';
        [[maybe_unused]] const ssize_t sent =
            ::send(client->socket.Native(), answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    // The notifier may not go while it runs this.
    client->readable->setEnabled(false);
    client->readable.release()->deleteLater();
    clients.erase(client);
}

// A request that comes while the window is not up yet (the start-up warning
// is open, or the file is being read) does not show it: it shows on its own a
// moment later, in front, and must not be shown before its time; only the
// warning comes forward then.
//
// A Wayland compositor lets a window come forward only for the activation
// token of the start that asks (and may still refuse): without one nothing
// comes, and with one the copy can only say that it asked.
SingleInstanceGuard::Forward SingleInstanceGuard::Impl::BringForward(const std::string& token)
{
    const bool cameForward = form ? form->BringToFront(token) : Form::BringModalBoxToFront(token);
    if (!cameForward)
        return Forward::Unable;
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return token.empty() ? Forward::Unable : Forward::Asked;
    return Forward::Brought;
}

SingleInstanceGuard::SingleInstanceGuard(const std::string& name)
    : impl_(std::make_unique<Impl>())
{
    const std::optional<std::string> directory = OneCopyDirectory(name);
    if (!directory)
        return;
    const std::string base = *directory + "/" + name;
    impl_->anotherCopy = !impl_->TakeLock(base + ".lock");
    if (impl_->anotherCopy) {
        impl_->outcome = impl_->AskRunningCopy(base + ".socket");
        // This copy shows no window, so the toolkit would leave the
        // launcher's start-up sequence open.
        CompleteStartup(StartEnvironment("DESKTOP_STARTUP_ID"));
    } else if (impl_->lock.IsOpen())
        impl_->Listen(base + ".socket");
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

SingleInstanceGuard::Forward SingleInstanceGuard::Outcome() const
{
    return impl_->outcome;
}

void SingleInstanceGuard::Serve(Form& form)
{
    impl_->form = &form;
}
