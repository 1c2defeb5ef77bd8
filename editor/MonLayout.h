#pragma once
// The layout of the editor window: the window itself, and its controls.

#include "platform/Layout.h"

#include <vector>

class TMonedit;

// Every control of the editor window, bottom of the stacking order first:
// the order in which TMonedit declares them.
std::vector<LayoutRow> MonLayout(TMonedit& window);

constexpr int MonClientWidth = 620;
constexpr int MonClientHeight = 428;
extern const FormSpec MonWindow;
