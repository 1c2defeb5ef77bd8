// The editor's start as monedit.exe runs it (RunMonsterEditor), ended at the
// editor window's first frame: the form posts itself WM_APP + 1 once its
// first paint is done (platform/win32/Form.cpp), and a hook on the thread's
// messages ends the process when that message is taken from the queue.

#include "editor/Startup.h"

#include <windows.h>

namespace {

LRESULT CALLBACK Watch(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* msg = reinterpret_cast<const MSG*>(lParam);
    wchar_t name[32] = {};
    if (code == HC_ACTION && wParam == PM_REMOVE && msg->message == WM_APP + 1
        && GetClassNameW(msg->hwnd, name, 32) > 0 && lstrcmpW(name, L"MoneditForm") == 0) {
        GdiFlush();
        ExitProcess(0);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace

int main(int argc, char** argv)
{
    SetWindowsHookExW(WH_GETMESSAGE, Watch, nullptr, GetCurrentThreadId());
    return RunMonsterEditor(argc, argv);
}
