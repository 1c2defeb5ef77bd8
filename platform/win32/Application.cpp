// The program on Windows: the start of the system's controls and the event
// loop.
#include "platform/Application.h"
#include "platform/Form.h"

#include "platform/ErrorHandler.h"
#include "platform/win32/ControlPeer.h"
#include "platform/win32/FormPeer.h"
#include "platform/win32/Scoped.h"
#include "platform/win32/SystemLibraries.h"

#include <commctrl.h>

bool Application::terminated_ = false;

struct Application::Impl {};

namespace {

Application*& Current()
{
    static Application* application = nullptr;
    return application;
}

} // namespace

// Windows ends a program by its session's end, which OnEnding meets on the
// window's own thread: nothing to hold back.
Application::EndingHeld::EndingHeld() = default;
Application::EndingHeld::~EndingHeld() = default;

void SessionEnding()
{
    if (Current())
        Guarded(Current()->OnEnding);
}

Application::Application(int&, char**) : impl_(std::make_unique<Impl>())
{
    Current() = this;
    // comctl32 is no KnownDLL: from the system's folder, never imported.
    using InitFunction = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    if (HMODULE comctl32 = LoadSystemLibrary(L"comctl32.dll")) {
        const auto init = reinterpret_cast<InitFunction>(
            reinterpret_cast<void*>(GetProcAddress(comctl32, "InitCommonControlsEx")));
        const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
        if (init)
            init(&controls);
    }
}

Application::~Application()
{
    if (Current() == this)
        Current() = nullptr;
}

// Windows always has its desktop.
std::string Application::PrepareDisplay(int, const char* const*)
{
    return {};
}

// The window layer of Windows takes no options of its own: every argument is
// the program's.
std::span<const ToolkitOption> Application::ToolkitOptions()
{
    return {};
}

std::span<const std::string_view> Application::ToolkitValueOptions()
{
    return {};
}

// Every form takes the art's icon as it is first shown.
void Application::SetIcon(std::span<const std::string_view> sizes)
{
    KeepIcons(sizes);
}

// The desktop finds the program by its executable.
void Application::SetDesktopEntry(const std::string&) {}

int Application::Run(Form& mainForm)
{
    if (terminated_)
        return 0;
    Form::mainForm_ = &mainForm;
    mainForm.Show();
    MSG msg{};
    for (;;) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == -1) {
            if (Form::mainForm_ == &mainForm)
                Form::mainForm_ = nullptr;
            ThrowSystemFailure("read the window messages");
        }
        if (got == 0)
            break;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (Form::mainForm_ == &mainForm)
        Form::mainForm_ = nullptr;
    // WM_QUIT's code.
    return int(msg.wParam);
}

void Application::Terminate()
{
    terminated_ = true;
    PostQuitMessage(0);
}
