#pragma once
// Texts, fonts, colours and pictures as Windows takes them.

#include "art/ArtPicture.h"
#include "platform/core/Types.h"

#include <windows.h>

#include <string>
#include <string_view>

// Windows-1252 bytes as UTF-16 and back (a character without a byte of the
// code page becomes '?').
std::wstring WideOfBytes(std::string_view bytes);
std::string BytesOfWide(std::wstring_view text);

// The font of this spec, made once and kept for the program's life.
HFONT FontOf(const FontSpec& font);
// The face that windows get when the program names none.
FontSpec DefaultFont();

// TColour is laid out as Windows' COLORREF.
inline COLORREF ColorRefOf(TColour colour) { return COLORREF(colour & 0xFFFFFF); }

// One of the art's pictures (or the icon of a size) as a DIB section of 32
// bits, top-down; alpha tells whether it needs blending. Null when missing.
struct DibPicture {
    HBITMAP bitmap = nullptr;
    int width = 0;
    int height = 0;
    bool alpha = false;
};
DibPicture PictureOf(ArtPicture picture);
HICON IconOf(int size);
