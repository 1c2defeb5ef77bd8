/*
 * Paints small bone, brass and steel pictures with plain QPainter calls, from paths and gradients
 * given as numbers. The compound pictures are built from the simple ones: a band is three skulls,
 * and a crest is two swords, a shield and a skull. Shapes go down back to front, so the order of
 * the calls decides what hides what. Painter state changed on the way is put back with save and
 * restore.
 */
#include "art/gen/Emblems.h"

#include "art/gen/Chisel.h"

#include <QLineF>
#include <QPainterPath>

#include <cmath>

namespace {

// The skull is drawn on a 20-unit-high grid centred on (0, -1).
QPainterPath SkullOutline()
{
    QPainterPath head;
    head.addEllipse(QPointF(0, -2.2), 6.6, 6.4);
    QPainterPath jaw;
    jaw.addRoundedRect(QRectF(-4.2, 1.0, 8.4, 8.0), 2.2, 2.2);
    // United rather than drawn apart, so the outline pen follows one contour, with no seam where
    // the jaw (from y = 1) enters the head (down to y = 4.2).
    return head.united(jaw);
}

// side is -1 or 1 and mirrors the horn through x. Both root points lie inside the head ellipse, so
// the skull painted later hides them.
QPainterPath Horn(double side)
{
    QPainterPath h;
    h.moveTo(side * 4.6, -6.4);
    h.cubicTo(side * 9.5, -6.8, side * 11.0, -9.0, side * 10.2, -11.0);
    h.cubicTo(side * 9.6, -8.6, side * 8.0, -5.0, side * 5.6, -3.0);
    h.closeSubpath();
    return h;
}

QLinearGradient Lit(const QRectF& r, const QColor& light, const QColor& mid, const QColor& dark)
{
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, light);
    g.setColorAt(0.5, mid);
    g.setColorAt(1, dark);
    return g;
}

}  // namespace

void Emblems::MonsterHead(QPainter& p, const QPointF& centre, double size)
{
    p.save();
    p.translate(centre);
    p.scale(size / 20.0, size / 20.0);
    // The grid runs from the horn tips at y = -11 to the chin at y = 9; moving it down by 1 puts
    // its middle on centre.
    p.translate(0, 1.0);
    // Pen widths are scaled with the grid, so this undoes the scale: at size 40 it is 0.4, which
    // the factor of 2 brings back to 0.8. size must not be zero.
    const double hairline = 20.0 / size * 0.8;

    p.setPen(QPen(QColor(20, 12, 8), hairline));
    for (double side : {-1.0, 1.0}) {
        const QPainterPath h = Horn(side);
        p.setBrush(Lit(h.boundingRect(), QColor(240, 226, 190), QColor(170, 140, 96), QColor(70, 50, 30)));
        p.drawPath(h);
    }
    const QPainterPath skull = SkullOutline();
    p.setBrush(QColor(0, 0, 0, 120));
    p.setPen(Qt::NoPen);
    p.drawPath(skull.translated(0.7, 0.8));
    QRadialGradient bone(QPointF(-2.5, -5.5), 13);
    bone.setColorAt(0, QColor(250, 244, 224));
    bone.setColorAt(0.55, QColor(205, 190, 156));
    bone.setColorAt(1, QColor(110, 92, 66));
    p.setBrush(bone);
    p.setPen(QPen(QColor(30, 20, 12), hairline));
    p.drawPath(skull);

    for (double side : {-1.0, 1.0}) {
        QRadialGradient eye(QPointF(side * 2.6, -1.3), 2.3);
        eye.setColorAt(0, QColor(255, 90, 40));
        eye.setColorAt(0.35, QColor(170, 16, 8));
        eye.setColorAt(1, QColor(20, 0, 0));
        p.setBrush(eye);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(side * 2.6, -1.3), 2.1, 2.3);
    }
    p.setBrush(QColor(40, 24, 16));
    p.drawPolygon(QPolygonF{QPointF(0, 1.6), QPointF(-1.0, 3.6), QPointF(1.0, 3.6)});
    p.setPen(QPen(QColor(60, 40, 26), hairline));
    p.drawLine(QPointF(-3.2, 5.8), QPointF(3.2, 5.8));
    // Four tooth lines, at -2.4, -0.8, 0.8 and 2.4; the bound of 2.5 leaves room for rounding in
    // the repeated sum.
    for (double x = -2.4; x <= 2.5; x += 1.6)
        p.drawLine(QPointF(x, 4.8), QPointF(x, 7.6));
    p.restore();
}

void Emblems::MonsterBand(QPainter& p, const QPointF& centre, double size)
{
    const double small = size * 0.78;
    MonsterHead(p, centre + QPointF(-size * 0.52, -size * 0.08), small);
    MonsterHead(p, centre + QPointF(size * 0.52, -size * 0.08), small);
    MonsterHead(p, centre + QPointF(0, size * 0.06), size * 0.9);
}

void Emblems::Arrow(QPainter& p, const QPointF& centre, double size, bool pointsRight)
{
    // d flips the points' x and not the painter, so the shadow falls to the lower right whichever
    // way the arrow points. At size 20 a unit is 1 and the tip lies 10 from centre.
    const double u = size / 20.0, d = pointsRight ? 1.0 : -1.0;
    QPolygonF shape;
    for (const QPointF& q : {QPointF(10, 0), QPointF(1, -9), QPointF(1, -4), QPointF(-9, -4), QPointF(-9, 4),
                             QPointF(1, 4), QPointF(1, 9)})
        shape << centre + QPointF(q.x() * u * d, q.y() * u);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 150));
    p.drawPolygon(shape.translated(1.2, 1.4));
    p.setBrush(Chisel::Brass(centre.y() - 9 * u, centre.y() + 9 * u));
    p.setPen(QPen(QColor(40, 24, 6), 0.9));
    p.drawPolygon(shape);
    p.restore();
}

void Emblems::Sword(QPainter& p, const QPointF& tip, const QPointF& pommel, double width)
{
    const QLineF axis(tip, pommel);
    const double length = axis.length();
    p.save();
    p.translate(tip);
    // QLineF measures its angle counter-clockwise and rotate turns clockwise, hence the minus: a
    // pommel straight above the tip gives 90, and rotating by -90 points +x upwards.
    p.rotate(-axis.angle());  // the blade now runs along +x
    const double w = width, guard = length * 0.74, grip = length * 0.92;

    QPolygonF blade{QPointF(0, 0), QPointF(length * 0.12, -w / 2), QPointF(guard, -w / 2), QPointF(guard, w / 2),
                    QPointF(length * 0.12, w / 2)};
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 130));
    p.drawPolygon(blade.translated(1.2, 1.2));
    // The stops at 0.48 and 0.52 almost meet, which gives a sharp ridge down the middle of the
    // blade.
    QLinearGradient steel(0, -w / 2, 0, w / 2);
    steel.setColorAt(0, QColor(245, 248, 252));
    steel.setColorAt(0.48, QColor(178, 186, 198));
    steel.setColorAt(0.52, QColor(96, 104, 118));
    steel.setColorAt(1, QColor(150, 158, 170));
    p.setBrush(steel);
    p.setPen(QPen(QColor(30, 32, 38), 0.7));
    p.drawPolygon(blade);

    p.setBrush(QColor(64, 36, 22));
    p.drawRect(QRectF(guard, -w * 0.32, grip - guard, w * 0.64));
    p.setPen(QPen(QColor(30, 16, 8), 0.6));
    // The last winding may run past the end of the grip; the knob painted later covers it.
    for (double x = guard + w * 0.5; x < grip; x += w * 0.55)
        p.drawLine(QPointF(x, -w * 0.32), QPointF(x + w * 0.3, w * 0.32));

    p.setPen(QPen(QColor(48, 28, 8), 0.7));
    p.setBrush(Chisel::Brass(-w * 2, w * 2));
    p.drawRoundedRect(QRectF(guard - w * 0.45, -w * 2.0, w * 0.9, w * 4.0), w * 0.3, w * 0.3);
    QRadialGradient knob(QPointF(grip + w * 0.4, -w * 0.4), w * 1.2);
    knob.setColorAt(0, QColor(255, 236, 170));
    knob.setColorAt(1, QColor(120, 80, 20));
    p.setBrush(knob);
    p.drawEllipse(QPointF(grip + w * 0.6, 0), w * 0.75, w * 0.75);
    p.restore();
}

void Emblems::Crest(QPainter& p, const QPointF& centre, double height)
{
    const double h = height, w = height * 0.78;
    const double swordWidth = h * 0.075;
    // The swords go first, hilts up and points down and out, so that the shield hides where they
    // cross.
    Sword(p, centre + QPointF(w * 0.95, h * 0.55), centre + QPointF(-w * 0.95, -h * 0.5), swordWidth);
    Sword(p, centre + QPointF(-w * 0.95, h * 0.55), centre + QPointF(w * 0.95, -h * 0.5), swordWidth);

    QPainterPath shield;
    const QPointF c = centre;
    shield.moveTo(c + QPointF(-w / 2, -h / 2));
    shield.quadTo(c + QPointF(0, -h / 2 + h * 0.08), c + QPointF(w / 2, -h / 2));
    shield.lineTo(c + QPointF(w / 2, 0));
    shield.quadTo(c + QPointF(w / 2, h * 0.35), c + QPointF(0, h / 2));
    shield.quadTo(c + QPointF(-w / 2, h * 0.35), c + QPointF(-w / 2, 0));
    shield.closeSubpath();

    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 150));
    p.drawPath(shield.translated(2, 2.4));
    p.setBrush(Chisel::Brass(c.y() - h / 2, c.y() + h / 2));
    p.drawPath(shield);
    const QRectF inner = shield.boundingRect();
    // QTransform applies the last call first: a point is taken relative to c, shrunk, then moved
    // back 2% of the height higher. At height 100 this leaves a brass rim of 5 at the top corners
    // and 9 at the bottom tip.
    QTransform shrink;
    shrink.translate(c.x(), c.y() - h * 0.02);
    shrink.scale(0.84, 0.86);
    shrink.translate(-c.x(), -c.y());
    const QPainterPath field = shrink.map(shield);
    QLinearGradient red(inner.topLeft(), inner.bottomRight());
    red.setColorAt(0, QColor(150, 20, 18));
    red.setColorAt(1, QColor(52, 4, 6));
    p.setBrush(red);
    p.setPen(QPen(QColor(60, 36, 8), 0.8));
    p.drawPath(field);
    p.restore();
    MonsterHead(p, c + QPointF(0, h * 0.02), h * 0.5);
}
