/*
 * Asks Windows about DPI through functions looked up in user32 at run time, so that the program
 * still starts where they are missing. Each lookup runs once, behind a static; where it finds
 * nothing or the call fails, an older call stands in.
 */
#include "platform/win32/Dpi.h"

#include "platform/win32/Scoped.h"

namespace {

template <typename Function>
Function* User32Function(const char* name)
{
    static const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32 ? reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(user32, name))) : nullptr;
}

} // namespace

void DeclareDpiAwareness()
{
    static const bool declared = [] {
        // Declared already, by the program's manifest or an earlier call.
        if (IsProcessDPIAware())
            return true;
        // Windows 10 1703 and later: per monitor, version 2 (the frame
        // scaled by Windows as well); older Windows, or where that is
        // refused (Wine 8): the system's DPI.
        using SetContext = BOOL WINAPI(HANDLE);
        constexpr INT_PTR PerMonitorAwareV2 = -4;
        if (auto* setContext = User32Function<SetContext>("SetProcessDpiAwarenessContext"))
            if (setContext(reinterpret_cast<HANDLE>(PerMonitorAwareV2)))
                return true;
        return SetProcessDPIAware() != FALSE;
    }();
    (void)declared;
}

int DpiOf(HWND window)
{
    using ForWindow = UINT WINAPI(HWND);
    static auto* forWindow = User32Function<ForWindow>("GetDpiForWindow");
    if (forWindow && window)
        if (const UINT dpi = forWindow(window); dpi > 0)
            return int(dpi);
    // The screen's context gives the system's DPI; without one the layout's 96 is taken, so
    // callers never get zero or less.
    const ScopedDC screen(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen.Get(), LOGPIXELSY) : LayoutDpi;
    return dpi > 0 ? dpi : LayoutDpi;
}

SIZE FramedSize(int clientWidth, int clientHeight, DWORD style, DWORD exStyle, int dpi)
{
    using AdjustForDpi = BOOL WINAPI(RECT*, DWORD, BOOL, DWORD, UINT);
    static auto* adjustForDpi = User32Function<AdjustForDpi>("AdjustWindowRectExForDpi");
    RECT r{0, 0, clientWidth, clientHeight};
    if (!adjustForDpi || !adjustForDpi(&r, style, FALSE, exStyle, UINT(dpi)))
        AdjustWindowRectEx(&r, style, FALSE, exStyle);
    // The frame grows outwards from the client area, so left and top turn negative: 8 at the sides
    // and bottom and 31 on top make 300 x 200 into (-8, -31, 308, 208), hence 316 x 239.
    return {r.right - r.left, r.bottom - r.top};
}
