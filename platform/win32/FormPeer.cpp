// The form's window: its class, its procedure, and the window itself.
#include "platform/win32/FormPeer.h"

#include "platform/win32/ControlPeer.h"

namespace {

LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace

DWORD StyleOf(FormBorder border)
{
    return border == FormBorder::None ? WS_POPUP | WS_CLIPCHILDREN
                                      : WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
}

const wchar_t* FormClass()
{
    static const wchar_t* name = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = FormProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = L"MoneditForm";
        DeclareDpiAwareness();
        RegisterWindowClass(wc, "the forms' window class");
        return L"MoneditForm";
    }();
    return name;
}

namespace {

LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, LONG_PTR(create->lpCreateParams));
    }
    auto* peer = reinterpret_cast<FormPeer*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!peer || !peer->window)
        return DefWindowProcW(window, message, wParam, lParam);
    return HandleFormMessage(*peer, message, wParam, lParam);
}

} // namespace

FormPeer::FormPeer(Form& form) : form(form), background(TColour(GetSysColor(COLOR_BTNFACE)))
{
    brush = SolidBrush(background);
    window = CreateWindowExW(0, FormClass(), L"", StyleOf(border), CW_USEDEFAULT, CW_USEDEFAULT, 100, 100, nullptr,
                             nullptr, GetModuleHandleW(nullptr), this);
    if (!window)
        ThrowSystemFailure("create the window of " + form.Name());
    dpi = DpiOf(window);
}

FormPeer::~FormPeer()
{
    if (window) {
        HWND gone = window;
        ForgetAccessibleRequests(gone);
        SetWindowLongPtrW(gone, GWLP_USERDATA, 0);
        window = nullptr;
        DestroyWindow(gone);
    }
}
