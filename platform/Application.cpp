#include "platform/Application.h"

#include "platform/Accessibility.h"
#include "platform/Form.h"
#include "platform/qt/PictureFile.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

#include <csignal>

bool Application::terminated_ = false;

namespace {

// A file-size limit then fails the write (EFBIG) instead of killing the
// program with every edit in it. Set before Qt starts, which may write
// caches of its own.
bool IgnoreFileSizeSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
    return true;
}

} // namespace

struct Application::Impl {
    bool fileSizeSignalIgnored = IgnoreFileSizeSignal();
    QApplication app;
    Impl(int& argc, char** argv) : app(argc, argv) {}
};

Application::Application(int& argc, char** argv) : impl_(std::make_unique<Impl>(argc, argv))
{
    QApplication::setQuitOnLastWindowClosed(false);
    InstallAccessibility();
}

Application::~Application() = default;

void Application::SetIcon(const std::vector<std::string>& pictures)
{
    QIcon icon;
    for (const std::string& picture : pictures)
        icon.addPixmap(QPixmap::fromImage(ReadPicture(QString::fromStdString(picture))));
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
    if (terminated_ || !mainForm.Visible())
        return 0;
    return QApplication::exec();
}

void Application::Terminate()
{
    terminated_ = true;
    QCoreApplication::exit(0);
}
