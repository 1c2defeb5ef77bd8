#pragma once
// The one conversion between the layer's colours and Windows', and the fill
// that the painted controls share.

#include "platform/core/Types.h"

#include "platform/win32/Scoped.h"

#include <windows.h>

// TColour is laid out as Windows' COLORREF.
inline COLORREF ColorRefOf(TColour colour) { return COLORREF(colour & 0xFFFFFF); }

// A brush of one's own of the colour; a brush that Windows cannot make is
// raised as the layer's error.
inline ScopedGdiObject<HBRUSH> SolidBrush(TColour colour)
{
    ScopedGdiObject<HBRUSH> brush(CreateSolidBrush(ColorRefOf(colour)));
    if (!brush)
        ThrowSystemFailure("make a brush");
    return brush;
}

// Fills area of dc with the colour.
inline void FillArea(HDC dc, const RECT& area, TColour colour)
{
    SetDCBrushColor(dc, ColorRefOf(colour));
    FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}
