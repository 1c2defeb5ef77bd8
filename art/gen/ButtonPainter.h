#pragma once
// The picture buttons: stone plaques with raised lettering and, where the
// command has one, an emblem (arrows, monster heads, rivets).

#include <QImage>
#include <QString>

class ButtonPainter {
public:
    enum class Emblem { Rivets, ArrowLeft, ArrowRight, OneMonster, ManyMonsters };

    // A plaque of width x height logical pixels reading caption.
    static QImage Paint(int width, int height, const QString& caption, Emblem emblem, double scale);
};
