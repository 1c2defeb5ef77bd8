/*
 * Starts Qt on construction, shows the main form and runs the event loop in Run, and ends it with
 * status 0 through Terminate, whose static flag also covers calls made before the loop starts.
 */
#include "platform/Application.h"

#include "platform/Accessibility.h"
#include "platform/Form.h"
#include "platform/core/SafeWrite.h"
#include "platform/qt/PictureFile.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>


bool Application::terminated_ = false;

struct Application::Impl {
    // Before Qt starts, which may write caches of its own.
    bool fileSizeSignalIgnored = [] {
        IgnoreFileSizeSignal();
        return true;
    }();
    // Must stay declared below the flag, since members initialise in declaration order; argc and
    // argv must outlive it.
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
    // QCoreApplication::exit has no effect before exec, so a Terminate during Show is caught here
    // by its flag instead of leaving the loop waiting.
    if (terminated_ || !mainForm.Visible())
        return 0;
    return QApplication::exec();
}

void Application::Terminate()
{
    terminated_ = true;
    QCoreApplication::exit(0);
}
