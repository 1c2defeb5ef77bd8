#pragma once
// The colours of the game's fifteen colour codes, for painting the legend.

#include <QColor>

class CodeColours {
public:
    // The colour of code character code; black for a character without one.
    static QColor Of(char code);
};
