// One copy per user session: a named mutex in the session's own namespace,
// and a hidden window of the first copy that a later one finds by its class
// and asks to bring the form forward.
#include "platform/SingleInstance.h"

#include "platform/Console.h"
#include "platform/Form.h"
#include "platform/win32/ControlPeer.h"
#include "platform/win32/FormPeer.h"
#include "platform/win32/WindowOrder.h"

#include <chrono>
#include <thread>

namespace {

constexpr wchar_t ServerClass[] = L"MoneditOneCopy";
constexpr UINT BringForwardMessage = WM_APP + 7;
constexpr LRESULT BroughtAnswer = 1;
constexpr LRESULT UnableAnswer = 2;

LRESULT CALLBACK serverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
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
void notAnswered()
{
    SayOnConsole(ConsoleStream::Error, "monedit: already running, but the running copy did not answer\n");
}

} // namespace

struct SingleInstanceGuard::Impl {
    HANDLE mutex = nullptr;
    bool another = false;
    Forward outcome = Forward::NotReached;
    HWND server = nullptr;
    std::wstring serverName;
};

SingleInstanceGuard::SingleInstanceGuard(const std::string& name) : impl_(std::make_unique<Impl>())
{
    const std::wstring wide = WideOfBytes(name);
    impl_->serverName = L"OneCopy-" + wide;
    impl_->mutex = CreateMutexW(nullptr, FALSE, (L"Local\\VarnholtMonsterEditor-" + wide).c_str());
    impl_->another = impl_->mutex && GetLastError() == ERROR_ALREADY_EXISTS;
    if (!impl_->another) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = serverProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = ServerClass;
        RegisterClassExW(&wc);
        impl_->server = CreateWindowExW(0, ServerClass, impl_->serverName.c_str(), 0, 0, 0, 0, 0, HWND_MESSAGE,
                                        nullptr, GetModuleHandleW(nullptr), nullptr);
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
        notAnswered();
        return;
    }
    DWORD process = 0;
    GetWindowThreadProcessId(server, &process);
    // This start came from the user: it may hand the foreground on.
    AllowSetForegroundWindow(process);
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(server, BringForwardMessage, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer)) {
        notAnswered();
        return;
    }
    impl_->outcome = answer == BroughtAnswer ? Forward::Brought : Forward::Unable;
}

SingleInstanceGuard::~SingleInstanceGuard()
{
    if (impl_->server)
        DestroyWindow(impl_->server);
    if (impl_->mutex)
        CloseHandle(impl_->mutex);
}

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
        SetWindowLongPtrW(impl_->server, GWLP_USERDATA, LONG_PTR(&form));
}
