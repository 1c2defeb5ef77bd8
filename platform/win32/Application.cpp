// The program on Windows: the start of the system's controls, the event
// loop, timers, the program's title.
#include "platform/Application.h"
#include "platform/Form.h"
#include "platform/ProgramTitle.h"
#include "platform/Timer.h"

#include "platform/ErrorHandler.h"
#include "platform/win32/Peers.h"
#include "platform/win32/SystemLibraries.h"

#include <commctrl.h>

#include <filesystem>
#include <map>

bool Application::terminated_ = false;

struct Application::Impl {};

namespace {

Application*& current()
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
    if (current())
        Guarded(current()->OnEnding);
}

Application::Application(int&, char**) : impl_(std::make_unique<Impl>())
{
    current() = this;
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
    if (current() == this)
        current() = nullptr;
}

// Windows always has its desktop.
std::string Application::PrepareDisplay(int, const char* const*)
{
    return {};
}

// Every form takes the art's icon as it is first shown.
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

void Application::SetIcon() {}

// The desktop finds the program by its executable.
void Application::SetDesktopEntry(const std::string&) {}

int Application::Run(Form& mainForm)
{
    if (terminated_)
        return 0;
    Form::mainForm_ = &mainForm;
    mainForm.Show();
    MSG msg{};
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (Form::mainForm_ == &mainForm)
        Form::mainForm_ = nullptr;
    return int(msg.wParam);
}

void Application::Terminate()
{
    terminated_ = true;
    PostQuitMessage(0);
}

std::string ProgramTitle()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return BytesOfWide(std::filesystem::path(path).stem().wstring());
}

// Timers tick through the thread's message queue, and so in every modal
// loop (boxes, the About box) as well.
struct Timer::Impl {
    Timer* owner = nullptr;
    UINT_PTR id = 0;

    static std::map<UINT_PTR, Impl*>& running()
    {
        static std::map<UINT_PTR, Impl*> timers;
        return timers;
    }
    static void CALLBACK tick(HWND, UINT, UINT_PTR id, DWORD)
    {
        if (const auto found = running().find(id); found != running().end())
            Guarded(found->second->owner->OnTimer);
    }
    void stop()
    {
        if (id) {
            KillTimer(nullptr, id);
            running().erase(id);
            id = 0;
        }
    }
    void start(int interval)
    {
        id = SetTimer(nullptr, 0, UINT(interval), &Impl::tick);
        if (id)
            running()[id] = this;
    }
};

// An interval of 0 keeps the timer still, as a disabled one.
void Timer::apply()
{
    impl_->stop();
    if (enabled_ && interval_ > 0)
        impl_->start(interval_);
}

Timer::Timer() : impl_(std::make_unique<Impl>())
{
    impl_->owner = this;
    apply();
}

Timer::~Timer()
{
    impl_->stop();
}
