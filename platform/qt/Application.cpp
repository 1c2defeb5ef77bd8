/*
 * Brings the Qt side of the program up, runs its event loop and stops it. PrepareDisplay picks the
 * window system by probing the displays that the environment names, and passes its choice on
 * through QT_QPA_PLATFORM. Qt reads that variable while the QApplication is constructed, so
 * PrepareDisplay must come before the Application. Run and Terminate share the flag terminated_,
 * so an end requested before the loop starts still counts.
 */
#include "platform/Application.h"

#include "platform/Accessibility.h"
#include "platform/Form.h"
#include "platform/core/DisplayChoice.h"
#include "platform/core/FileDescriptor.h"
#include "platform/core/SafeWrite.h"
#include "platform/qt/PictureFile.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QLibraryInfo>
#include <QPixmap>

#include <cstdlib>
#include <cstring>
#include <optional>

#include <sys/socket.h>
#include <sys/un.h>
#include <xcb/xcb.h>

namespace {

std::optional<std::string> environmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

bool x11Opens(const std::string& display)
{
    // xcb_connect returns a connection object even when it fails, so success is read from the
    // error state, and the object is released either way.
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    const bool opens = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return opens;
}

bool waylandSocketOpens(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path has to fit together with its terminating zero. With the 108 bytes that Linux gives
    // sun_path, 107 characters is the longest path that passes.
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const FileDescriptor socket = FileDescriptor::Adopt(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    return socket.IsOpen()
        && ::connect(socket.Native(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

// Whether the toolkit has its Wayland platform plugin where it looks for
// platform plugins (a separate package on most systems).
bool waylandPluginInstalled()
{
    QStringList directories;
    if (const QString own = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH"); !own.isEmpty())
        directories += own;
    // These entries are plugin roots with a platforms directory below them, whereas the variable
    // above names the directory of the platform plugins itself.
    for (const QString& path : qEnvironmentVariable("QT_PLUGIN_PATH").split(u':', Qt::SkipEmptyParts))
        directories += path + "/platforms";
    directories += QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms";
    for (const QString& directory : directories)
        if (!QDir(directory).entryList({"libqwayland*.so"}, QDir::Files).isEmpty())
            return true;
    return false;
}

std::string probeDisplay(WindowSystem system, const std::string& address)
{
    if (system == WindowSystem::X11)
        return x11Opens(address) ? std::string() : "could not be opened";
    // An empty address skips the socket test, which leaves the plugin as the one thing to check.
    if (!address.empty() && !waylandSocketOpens(address))
        return "could not be opened";
    if (!waylandPluginInstalled())
        return "is there, but the toolkit's Wayland plugin, package qt6-wayland, is not installed";
    return {};
}

} // namespace


bool Application::terminated_ = false;

struct Application::Impl {
    // Before Qt starts, which may write caches of its own.
    bool fileSizeSignalIgnored = [] {
        IgnoreFileSizeSignal();
        return true;
    }();
    // Members are initialised in the order of their declaration, so this one must stay below
    // fileSizeSignalIgnored.
    QApplication app;
    Impl(int& argc, char** argv) : app(argc, argv) {}
};

Application::Application(int& argc, char** argv) : impl_(std::make_unique<Impl>(argc, argv))
{
    // With this off, closing the last window does not end the loop; a call to exit, as in
    // Terminate, does.
    QApplication::setQuitOnLastWindowClosed(false);
    InstallAccessibility();
}

Application::~Application() = default;

std::string Application::PrepareDisplay(int argc, const char* const* argv)
{
    const DisplayEnvironment environment{environmentValue("DISPLAY"), environmentValue("WAYLAND_DISPLAY"),
                                         std::getenv("WAYLAND_SOCKET") != nullptr,
                                         environmentValue("XDG_RUNTIME_DIR"), environmentValue("QT_QPA_PLATFORM")};
    const DisplayChoice choice = ChooseDisplay(environment, {argv, argv + argc}, probeDisplay);
    if (!choice.platform.empty())
        qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(choice.platform));
    return choice.problem;
}

void Application::SetIcon()
{
    QIcon icon;
    for (int size : IconSizes)
        icon.addPixmap(QPixmap::fromImage(ReadPicture(IconResourceOf(size))));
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
