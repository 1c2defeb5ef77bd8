#pragma once
// The one conversion between the layer's colours and Windows', and the fill
// that the painted controls share.

#include "platform/core/Types.h"

#include <windows.h>

// TColour is laid out as Windows' COLORREF.
inline COLORREF ColorRefOf(TColour colour) { return COLORREF(colour & 0xFFFFFF); }

// Fills area of dc with the colour.
inline void FillArea(HDC dc, const RECT& area, TColour colour)
{
    SetDCBrushColor(dc, ColorRefOf(colour));
    FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}
