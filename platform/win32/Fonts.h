#pragma once
// The faces that the forms name, as the fonts of Windows.

#include "platform/core/Types.h"

#include "platform/win32/Dpi.h"

#include <windows.h>

// The font of this spec at this DPI, made once and kept for the program's
// life.
HFONT FontOf(const FontSpec& font, int dpi = LayoutDpi);
// The face that windows get when the program names none.
FontSpec DefaultFont();
