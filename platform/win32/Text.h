#pragma once
// Texts, fonts, colours and pictures as Windows takes them.

#include "platform/core/RawPixels.h"
#include "platform/core/Types.h"

#include <windows.h>

#include <span>
#include <string>
#include <string_view>

// Windows-1252 bytes as UTF-16 and back (a character without a byte of the
// code page becomes '?').
std::wstring WideOfBytes(std::string_view bytes);
std::string BytesOfWide(std::wstring_view text);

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

// The font of this spec at this DPI, made once and kept for the program's
// life.
HFONT FontOf(const FontSpec& font, int dpi = LayoutDpi);
// The face that windows get when the program names none.
FontSpec DefaultFont();

// TColour is laid out as Windows' COLORREF.
inline COLORREF ColorRefOf(TColour colour) { return COLORREF(colour & 0xFFFFFF); }

// A picture of the program's (or the icon of a size) as a DIB section of 32
// bits, top-down; alpha tells whether it needs blending. Null when missing.
struct DibPicture {
    HBITMAP bitmap = nullptr;
    int width = 0;
    int height = 0;
    bool alpha = false;
};
// At this DPI: the picture's size scaled as the layout's lengths are.
// Its 2x variant is taken as raw pixels only.
DibPicture PictureOf(const PixelPicture& picture, int dpi = LayoutDpi);
// The window icon's raw pixels at each size (Application::SetIcon), kept for
// the forms; IconOf makes the icon of a size from them (null: none).
void KeepIcons(std::span<const std::string_view> sizes);
HICON IconOf(int size);
