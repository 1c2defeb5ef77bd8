#pragma once
// The layout of the editor window.

#include "editor/ControlSpec.h"

#include <span>

// Every control of the editor window, bottom of the stacking order first.
std::span<const ControlSpec> MonLayout();

// The window itself.
constexpr int MonClientWidth = 620;
constexpr int MonClientHeight = 428;
extern const char* const MonCaption;
extern const FontSpec MonDefaultFont;
