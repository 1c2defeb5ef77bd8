#pragma once
// The layout of the editor window.

#include "platform/Layout.h"

#include <vector>

class TMonedit;

// Every control of the editor window, bottom of the stacking order first:
// the order in which TMonedit declares them.
std::vector<LayoutRow> MonLayout(TMonedit& window);

// The window itself.
constexpr int MonClientWidth = 620;
constexpr int MonClientHeight = 428;
extern const char* const MonCaption;
// What screen readers call the window: the title without the marquee's
// blanks and version, which change on every tick.
extern const char* const MonAccessibleName;
extern const FontSpec MonDefaultFont;
