#pragma once
// The layout of the About box: the window itself, and its controls.

#include "platform/Layout.h"

#include <vector>

class TAboutBox;

extern const FormSpec AboutWindow;

// Every control of the About box, bottom of the stacking order first: the
// order in which TAboutBox declares them.
std::vector<LayoutRow> AboutLayout(TAboutBox& box);
