#include "platform/Application.h"

#include "platform/Accessibility.h"
#include "platform/Form.h"
#include "platform/desktop/DisplayChoice.h"
#include "platform/core/FileDescriptor.h"
#include "platform/core/SafeWrite.h"
#include "platform/qt/PictureFile.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QLibraryInfo>
#include <QPixmap>
#include <QSessionManager>
#include <QSemaphore>
#include <QSocketNotifier>
#include <QtGlobal>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

#include <X11/ICE/ICElib.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

std::optional<std::string> EnvironmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

bool X11Opens(const std::string& display)
{
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    const bool opens = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return opens;
}

bool WaylandSocketOpens(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const FileDescriptor socket = FileDescriptor::Adopt(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    return socket.IsOpen()
        && ::connect(socket.Native(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

// Whether the toolkit has its Wayland platform plugin where it looks for
// platform plugins (a separate package on most systems).
bool WaylandPluginInstalled()
{
    QStringList directories;
    if (const QString own = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH"); !own.isEmpty())
        directories += own;
    for (const QString& path : qEnvironmentVariable("QT_PLUGIN_PATH").split(u':', Qt::SkipEmptyParts))
        directories += path + "/platforms";
    directories += QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms";
    for (const QString& directory : directories)
        if (!QDir(directory).entryList({"libqwayland*.so"}, QDir::Files).isEmpty())
            return true;
    return false;
}

std::string ProbeDisplay(WindowSystem system, const std::string& address)
{
    if (system == WindowSystem::X11)
        return X11Opens(address) ? std::string() : "could not be opened";
    if (!address.empty() && !WaylandSocketOpens(address))
        return "could not be opened";
    if (!WaylandPluginInstalled())
        return "is there, but the toolkit's Wayland plugin, package qt6-wayland, is not installed";
    return {};
}

} // namespace


bool Application::terminated_ = false;

namespace {

constexpr int EndingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

// The signal handler's way into the event loop: it writes the signal's
// number, the event loop reads it.
int signalPipe[2] = {-1, -1};

Application* living = nullptr;
std::thread::id livingThread;
// Once the program has said how it lost its display or its session manager,
// with the copy written, nothing more runs on the way out.
std::atomic<bool> lossReported = false;

// Counted by the handler (in whichever thread the system runs it): how many
// ending signals came, and whether they must wait (OnEnding runs, or an
// EndingHeld lives). Lock-free, so that the handler may touch them.
std::atomic<int> signalsSeen{0};
std::atomic<int> endingHeld{0};
std::atomic<int> firstSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void PassSignalOn(int number)
{
    const int saved = errno;
    int expected = 0;
    firstSignal.compare_exchange_strong(expected, number);
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    // A second signal, when the event loop does not get to the first, ends
    // the program at once, unless a recovery copy is being written.
    if (signalsSeen.fetch_add(1) >= 1 && endingHeld.load() == 0) {
        ::signal(number, SIG_DFL);
        ::raise(number);
    }
    errno = saved;
}

// OnEnding quietly: no box may wait for an answer on the way out.
void RunOnEnding()
{
    if (!living || !living->OnEnding)
        return;
    try {
        living->OnEnding();
    } catch (...) {
    }
}

// The toolkit ends the program with exit() when the display has gone away;
// an exit() while the application lives is never the program's own end.
extern "C" void OnExitWhileRunning()
{
    if (living && !lossReported && std::this_thread::get_id() == livingThread)
        RunOnEnding();
}

// The one line the program says when a connection it cannot do without is
// lost, with what became of the unsaved work.
void ReportLoss(const char* what)
{
    if (lossReported || !living || std::this_thread::get_id() != livingThread)
        return;
    RunOnEnding();
    std::string note;
    if (living->endingNote) {
        try {
            note = living->endingNote();
        } catch (...) {
        }
    }
    lossReported = true;
    std::fprintf(stderr, "%s: %s%s%s\n", ProgramTitle().c_str(), what, note.empty() ? "" : "; ", note.c_str());
    std::fflush(stderr);
}

// The toolkit's words for a lost display, which it says just before it ends
// the program; the program says its own instead, once.
QtMessageHandler toolkitMessages = nullptr;

void OnToolkitMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const char* lost = nullptr;
    if (message.startsWith(u"The Wayland connection broke") || message.startsWith(u"The Wayland connection experienced"))
        lost = "the connection to the Wayland compositor was lost";
    else if (message.startsWith(u"The X11 connection broke"))
        lost = "the connection to the X display was lost";
    if (lost) {
        if (std::this_thread::get_id() == livingThread) {
            ReportLoss(lost);
            return;
        }
        // The toolkit's reading thread: the event loop writes the copy and
        // says so, while this thread waits (the toolkit ends the program
        // when it returns); a loop that does not answer within seconds is
        // not waited for.
        const auto done = std::make_shared<QSemaphore>();
        QMetaObject::invokeMethod(
            qApp,
            [lost, done] {
                ReportLoss(lost);
                done->release();
            },
            Qt::QueuedConnection);
        if (!done->tryAcquire(1, 3000) && !lossReported.exchange(true)) {
            std::fprintf(stderr, "%s: %s\n", ProgramTitle().c_str(), lost);
            std::fflush(stderr);
        }
        return;
    }
    if (toolkitMessages)
        toolkitMessages(type, context, message);
}

// The session manager went away (it was killed, or its connection broke):
// libICE's own handler would exit() at once. The copy is written, the
// program says so and ends; the toolkit's session code could not go on
// without its connection. (Once the application is gone, as the toolkit
// closes the connection on the way out, nothing is left to say.)
extern "C" void OnSessionManagerLost(IceConn)
{
    if (!living)
        return;
    ReportLoss("the connection to the session manager was lost");
    std::fflush(nullptr);
    ::_exit(1);
}

[[noreturn]] void EndBySignal(int number)
{
    ++endingHeld;  // never undone: the program ends below
    RunOnEnding();
    living = nullptr;
    std::fflush(nullptr);
    ::signal(number, SIG_DFL);
    ::raise(number);
    ::_exit(128 + number);
}

}  // namespace

namespace {

// The session manager's Die message reaches the program as the toolkit's
// Quit event, which would close every window through its close query: a
// question that nobody may answer any more, while the manager waits for the
// program to go. The session is over: the copy gets the edits and the event
// loop ends, asking nothing.
class SessionEnd final : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Quit || watched != qApp)
            return QObject::eventFilter(watched, event);
        RunOnEnding();
        if (living)
            living->Terminate();
        return true;
    }
};

}  // namespace

struct Application::Impl {
    // Before Qt starts, which may write caches of its own.
    bool fileSizeSignalIgnored = [] {
        IgnoreFileSizeSignal();
        return true;
    }();
    QApplication app;
    std::unique_ptr<QSocketNotifier> endingSignals;
    SessionEnd sessionEnd;
    Impl(int& argc, char** argv) : app(argc, argv) {}
};

Application::Application(int& argc, char** argv) : impl_(std::make_unique<Impl>(argc, argv))
{
    QApplication::setQuitOnLastWindowClosed(false);
    InstallAccessibility();

    living = this;
    livingThread = std::this_thread::get_id();
    static const bool exitHooked = std::atexit(OnExitWhileRunning) == 0;
    (void)exitHooked;
    if (signalPipe[0] < 0 && ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        signalPipe[0] = signalPipe[1] = -1;
    if (signalPipe[0] >= 0) {
        impl_->endingSignals = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
        QObject::connect(impl_->endingSignals.get(), &QSocketNotifier::activated, [] {
            unsigned char number = 0;
            if (::read(signalPipe[0], &number, 1) == 1)
                EndBySignal(number);
        });
        struct sigaction action {};
        action.sa_handler = PassSignalOn;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (const int number : EndingSignals)
            ::sigaction(number, &action, nullptr);
    }

    toolkitMessages = qInstallMessageHandler(OnToolkitMessage);
    IceSetIOErrorHandler(OnSessionManagerLost);

#ifndef QT_NO_SESSIONMANAGER
    // When the session manager lets the program ask, its request is the
    // close button: the close query may ask, and a form that stays open
    // cancels the logout. When it does not (interaction None or Errors, a
    // fast shutdown), nothing is asked: the edits go to the copy at once and
    // the save is reported done. A Local save (saveState alone) only writes
    // the copy.
    QObject::connect(
        &impl_->app, &QGuiApplication::commitDataRequest, &impl_->app,
        [](QSessionManager& manager) {
            Form* form = Form::mainForm_;
            if (!form || !form->Visible())
                return;
            if (!manager.allowsInteraction()) {
                RunOnEnding();
                return;
            }
            // No release() here: the toolkit ends the interaction itself,
            // and only there tells the manager that the logout is cancelled.
            form->Close();
            if (form->Visible())
                manager.cancel();
        },
        Qt::DirectConnection);
    QObject::connect(
        &impl_->app, &QGuiApplication::saveStateRequest, &impl_->app, [](QSessionManager&) { RunOnEnding(); },
        Qt::DirectConnection);
    impl_->app.installEventFilter(&impl_->sessionEnd);
#endif
}

Application::EndingHeld::EndingHeld()
{
    ++endingHeld;
}

// Signals that came meanwhile, more than the event loop's one, end the
// program now that the copy is whole; a single one is the event loop's.
Application::EndingHeld::~EndingHeld()
{
    if (--endingHeld == 0 && signalsSeen.load() >= 2 && living)
        EndBySignal(firstSignal.load());
}

Application::~Application()
{
    qInstallMessageHandler(toolkitMessages);
    living = nullptr;
    for (const int number : EndingSignals)
        ::signal(number, SIG_DFL);
}

namespace {

// The toolkit's own command-line options, which it takes out of the
// arguments itself when it starts. Like the toolkit, a second leading dash is
// allowed ("--platform xcb").
constexpr ToolkitOption QtOptions[] = {
    // every application
    {"platform", true}, {"platformpluginpath", true}, {"platformtheme", true}, {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowicon", true}, {"qwindowtitle", true}, {"session", true},
    {"reverse", false}, {"nograb", false}, {"dograb", false}, {"testability", false},
    // widget applications
    {"style", true}, {"stylesheet", true}, {"widgetcount", false},
    // the X11 platform
    {"display", true}, {"geometry", true}, {"title", true}, {"icon", true}, {"name", true}, {"visual", true},
};
// Options that the toolkit takes with their value after "=" ("-style=fusion").
constexpr std::string_view QtValueOptions[] = {"style=", "stylesheet=", "qmljsdebugger="};

}  // namespace

std::span<const ToolkitOption> Application::ToolkitOptions()
{
    return QtOptions;
}

std::span<const std::string_view> Application::ToolkitValueOptions()
{
    return QtValueOptions;
}

std::string Application::PrepareDisplay(int argc, const char* const* argv)
{
    const DisplayEnvironment environment{EnvironmentValue("DISPLAY"), EnvironmentValue("WAYLAND_DISPLAY"),
                                         std::getenv("WAYLAND_SOCKET") != nullptr,
                                         EnvironmentValue("XDG_RUNTIME_DIR"), EnvironmentValue("QT_QPA_PLATFORM")};
    const DisplayChoice choice = ChooseDisplay(environment, {argv, argv + argc}, ProbeDisplay);
    if (!choice.platform.empty())
        qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(choice.platform));
    return choice.problem;
}

void Application::SetIcon(std::span<const std::string_view> sizes)
{
    QIcon icon;
    for (std::string_view pixels : sizes)
        icon.addPixmap(QPixmap::fromImage(ReadRawPixels(pixels)));
    QApplication::setWindowIcon(icon);
}

void Application::SetDesktopEntry(const std::string& id)
{
    QGuiApplication::setDesktopFileName(QString::fromStdString(id));
}

int Application::Run(Form& mainForm)
{
    if (terminated_)
        return 0;
    Form::mainForm_ = &mainForm;
    mainForm.Show();
    // Showing the form can already lead to Terminate or hide the form again. An exit requested
    // before exec has no loop to stop and is lost, so entering the loop now could leave the
    // program running without a window.
    if (terminated_ || !mainForm.Visible())
        return 0;
    return QApplication::exec();
}

void Application::Terminate()
{
    terminated_ = true;
    QCoreApplication::exit(0);
}
