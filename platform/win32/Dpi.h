#pragma once
// Lengths at the monitor's DPI. Windows leaves the scaling of a window to
// the program (Qt scales by itself, so the Qt side has no such part).

#include <windows.h>

// The layout's lengths are pixels of a screen of 96 DPI. On a screen of
// another DPI every length is scaled by dpi / 96 (to the nearest pixel), the
// fonts' heights too (rounded down), and the pictures are shown at the
// scaled size: from
// the pictures painted at twice the size from 144 DPI (150 %) on, else from
// those at 1x.
constexpr int LayoutDpi = 96;
constexpr int DenseDpi = 144;
inline int ScaledLength(int length, int dpi)
{
    return MulDiv(length, dpi, LayoutDpi);
}
// Screen pixels as the layout's, rounded up, so that what was measured on
// the screen fits in its scaled place.
inline int LayoutLength(int pixels, int dpi)
{
    return (pixels * LayoutDpi + dpi - 1) / dpi;
}
// Tells Windows that the program scales its windows itself (per monitor
// where Windows can, else at the system's DPI), so that Windows does not
// stretch them as pictures. Once, before the first window.
void DeclareDpiAwareness();
// The DPI of the monitor a window is on (the system's where Windows cannot
// tell one monitor from another).
int DpiOf(HWND window);
// The window's size for a client area of this size (in screen pixels), with
// the frame of its style at this DPI.
SIZE FramedSize(int clientWidth, int clientHeight, DWORD style, DWORD exStyle, int dpi);
