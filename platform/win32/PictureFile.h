#pragma once
// The program's pictures as Windows paints them, from the raw pixels of the
// art (the format that platform/core/RawPixels.h describes).

#include "art/ArtPicture.h"

#include "platform/win32/Dpi.h"

#include <windows.h>

// One of the art's pictures (or the icon of a size) as a DIB section of 32
// bits, top-down; alpha tells whether it needs blending. Null when missing.
struct DibPicture {
    HBITMAP bitmap = nullptr;
    int width = 0;
    int height = 0;
    bool alpha = false;
};
// At this DPI: the picture's size scaled as the layout's lengths are.
DibPicture PictureOf(ArtPicture picture, int dpi = LayoutDpi);
HICON IconOf(int size);
