#pragma once
// The program's pictures as Windows paints them, from the raw pixels of the
// art (the format that platform/core/RawPixels.h describes).

#include "platform/core/RawPixels.h"
#include "platform/win32/Dpi.h"
#include "platform/win32/Scoped.h"

#include <windows.h>

#include <span>
#include <string_view>

// A picture of the program's (or the icon of a size) as a DIB section of 32
// bits, top-down; alpha tells whether it needs blending. Null when missing
// (or when Windows cannot make it: the picture is then not shown, as on the
// Qt side a picture that cannot be read is not).
struct DibPicture {
    ScopedGdiObject<HBITMAP> bitmap;
    int width = 0;
    int height = 0;
    bool alpha = false;
};
// At this DPI: the picture's size scaled as the layout's lengths are.
// Its 2x variant is taken as raw pixels only.
DibPicture PictureOf(const PixelPicture& picture, int dpi = LayoutDpi);
// The window icon's raw pixels at each size (Application::SetIcon), kept for
// the forms; IconOf makes the icon of a size from them.
void KeepIcons(std::span<const std::string_view> sizes);
// The program's icon of this size (16 or 32 pixels), its owner's until it
// goes; null when missing or when Windows cannot make it (no icon shows).
ScopedIcon IconOf(int size);
