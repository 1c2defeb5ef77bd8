#pragma once
// The faces that the forms name, mapped to fonts that this system has.
//
// "MS Sans Serif" is the free bitmap clone that Wine ships (fontconfig hides
// bitmap faces, so the layer loads it itself) where the screen does not scale
// (device pixel ratio 1), else Liberation Sans narrowed to the same widths. "Times New Roman" is its metric clone Liberation Serif.
// "System" with fixed pitch is Liberation Mono, the metric clone of the
// fixed-pitch face that stands in for System at small sizes; without fixed
// pitch it is Wine's System clone. Sizes are pixel sizes: the height that the
// form gives is the character height, as the forms were drawn with it.

#include "platform/core/Types.h"

#include <QFont>

QFont ToQFont(const FontSpec& spec);
