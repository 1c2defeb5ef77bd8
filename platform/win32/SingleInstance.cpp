// One copy per user session: a named mutex in the session's own namespace,
// and a hidden window of the first copy that a later one finds by its class
// and asks to bring the form forward.
#include "platform/SingleInstance.h"

#include "platform/Console.h"
#include "platform/Form.h"
#include "platform/win32/ControlPeer.h"
#include "platform/win32/FormPeer.h"

#include <chrono>
#include <thread>

namespace {

constexpr wchar_t ServerClass[] = L"MoneditOneCopy";
constexpr UINT BringForwardMessage = WM_APP + 7;
constexpr LRESULT BroughtAnswer = 1;
constexpr LRESULT UnableAnswer = 2;

LRESULT CALLBACK ServerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == BringForwardMessage) {
        auto* form = reinterpret_cast<Form*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        const bool came = form ? form->BringToFront() : Form::BringModalBoxToFront();
        return came ? BroughtAnswer : UnableAnswer;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Said on the console, or else in a box: without it, a start from Explorer
// would end without a word.
void NotAnswered()
{
    SayOnConsole(ConsoleStream::Error, "monedit: already running, but the running copy did not answer\n");
}

// A part of the guard that Windows refused: a line on the console, as the
// Qt side warns on standard error, and the program runs without the guard.
void WithoutGuard(const std::string& name, const std::string& part, DWORD code)
{
    SayOnConsole(ConsoleStream::Error,
                 name + ": Windows error " + std::to_string(code) + " (" + part
                     + "); running without the one-copy guard\n",
                 WithoutConsole::Drop);
}

} // namespace

struct SingleInstanceGuard::Impl {
    ScopedHandle mutex;
    bool another = false;
    Forward outcome = Forward::NotReached;
    ScopedWindow server;
    std::wstring serverName;
};

SingleInstanceGuard::SingleInstanceGuard(const std::string& name) : impl_(std::make_unique<Impl>())
{
    const std::wstring wide = WideOfBytes(name);
    impl_->serverName = L"OneCopy-" + wide;
    const std::wstring mutexName = L"Local\\VarnholtMonsterEditor-" + wide;
    impl_->mutex.Reset(CreateMutexW(nullptr, FALSE, mutexName.c_str()));
    if (!impl_->mutex) {
        // As the Qt side does without its lock: said, and the program goes
        // on without the guard.
        const DWORD code = GetLastError();
        WithoutGuard(BytesOfWide(mutexName), "the lock", code);
        return;
    }
    impl_->another = GetLastError() == ERROR_ALREADY_EXISTS;
    if (!impl_->another) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = ServerProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = ServerClass;
        // A later start finds this copy by the window; without it, this copy
        // runs on, alone, and a later one is told that it did not answer.
        if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
            const DWORD code = GetLastError();
            WithoutGuard(BytesOfWide(impl_->serverName), "its window class", code);
            return;
        }
        impl_->server.Reset(CreateWindowExW(0, ServerClass, impl_->serverName.c_str(), 0, 0, 0, 0, 0, HWND_MESSAGE,
                                            nullptr, GetModuleHandleW(nullptr), nullptr));
        if (!impl_->server) {
            const DWORD code = GetLastError();
            WithoutGuard(BytesOfWide(impl_->serverName), "its window", code);
        }
        return;
    }
    // The first copy may still be starting: its window comes within moments.
    HWND server = nullptr;
    for (int tries = 0; tries < 50 && !server; ++tries) {
        server = FindWindowExW(HWND_MESSAGE, nullptr, ServerClass, impl_->serverName.c_str());
        if (!server)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!server) {
        NotAnswered();
        return;
    }
    DWORD process = 0;
    GetWindowThreadProcessId(server, &process);
    // This start came from the user: it may hand the foreground on.
    AllowSetForegroundWindow(process);
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(server, BringForwardMessage, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer)) {
        NotAnswered();
        return;
    }
    impl_->outcome = answer == BroughtAnswer ? Forward::Brought : Forward::Unable;
}

SingleInstanceGuard::~SingleInstanceGuard() = default;

bool SingleInstanceGuard::AnotherCopyRuns() const
{
    return impl_->another;
}

SingleInstanceGuard::Forward SingleInstanceGuard::Outcome() const
{
    return impl_->outcome;
}

void SingleInstanceGuard::Serve(Form& form)
{
    if (impl_->server)
        SetWindowLongPtrW(impl_->server.Get(), GWLP_USERDATA, LONG_PTR(&form));
}
