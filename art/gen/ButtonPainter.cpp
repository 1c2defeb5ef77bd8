/*
 * Paints one picture button: a stone plaque, then its emblem, then the caption centred in the room
 * the emblem leaves. The caller gives size, caption, emblem and scale, and gets the finished image
 * back.
 */
#include "art/gen/ButtonPainter.h"

#include "art/gen/Chisel.h"
#include "art/gen/Emblems.h"

#include <QPainter>

namespace {

const StoneStyle ButtonStone{QColor(104, 100, 106), 0.26, 0.16, 0.22, 0.05, 16, 53};

}  // namespace

QImage ButtonPainter::Paint(int width, int height, const QString& caption, Emblem emblem, double scale)
{
    // Asks for a format with alpha in place of Canvas's opaque default.
    QImage image = Chisel::Canvas(width, height, scale, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF all(0, 0, width, height);
    Chisel::Plaque(p, all, scale, ButtonStone, 3);

    const double mid = height / 2.0;
    // Each case narrows this box to clear its emblem. For a width of 100 it spans 6 to 94, 14 to
    // 86 between rivets, and 23 to 94 beside a left arrow.
    QRectF textBox = all.adjusted(6, 3, -6, -3);
    switch (emblem) {
    case Emblem::Rivets:
        Chisel::Rivet(p, QPointF(8, mid), 2.6);
        Chisel::Rivet(p, QPointF(width - 8, mid), 2.6);
        textBox.adjust(8, 0, -8, 0);
        break;
    case Emblem::ArrowLeft:
        Emblems::Arrow(p, QPointF(14, mid), 15, false);
        textBox.setLeft(23);
        break;
    case Emblem::ArrowRight:
        Emblems::Arrow(p, QPointF(width - 14, mid), 15, true);
        textBox.setRight(width - 23);
        break;
    case Emblem::OneMonster:
        Emblems::MonsterHead(p, QPointF(18, mid), 21);
        textBox.setLeft(30);
        break;
    case Emblem::ManyMonsters:
        Emblems::MonsterBand(p, QPointF(21, mid), 19);
        textBox.setLeft(36);
        break;
    }

    const QFont font = Chisel::Font("Liberation Serif", 16, QFont::Bold, false, 0.5);
    const QPainterPath text = Chisel::TextPath(font, caption, textBox);
    // The gradient runs over the lettering's own height, so captions show its full range.
    const QRectF b = text.boundingRect();
    QLinearGradient face(0, b.top(), 0, b.bottom());
    face.setColorAt(0, QColor(255, 246, 214));
    face.setColorAt(0.55, QColor(232, 206, 150));
    face.setColorAt(1, QColor(176, 140, 82));
    Chisel::RaisedText(p, text, face, QColor(24, 14, 6), QColor(255, 252, 240));
    p.end();
    return image;
}
