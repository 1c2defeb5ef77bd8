/*
 * Paints the winged guardian on a fixed grid of 89 by 182 units. Paint makes the canvas, wraps its
 * painter in a GuardianPainter and calls the part methods from back to front, so a part may cover
 * the loose ends of those before it. The parts share p_, and apart from Wing they leave their last
 * pen and brush set, so each one must set its own before it draws. Steel, Gold and Edge keep the
 * look of the metal the same across the parts.
 */
#include "art/gen/GuardianPainter.h"

#include "art/gen/Chisel.h"
#include "art/gen/Emblems.h"

#include <QLineF>
#include <QPainterPath>

#include <cmath>

namespace {

// Half of the 89-unit width; mirrored pairs are placed or reflected about it.
constexpr double AxisX = 44.5;

QLinearGradient Steel(const QPointF& from, const QPointF& to)
{
    QLinearGradient g(from, to);
    g.setColorAt(0, QColor(240, 244, 250));
    g.setColorAt(0.45, QColor(160, 168, 184));
    g.setColorAt(1, QColor(44, 48, 62));
    return g;
}

QLinearGradient Gold(double top, double bottom)
{
    QLinearGradient g(0, top, 0, bottom);
    g.setColorAt(0, QColor(255, 236, 160));
    g.setColorAt(0.5, QColor(200, 150, 50));
    g.setColorAt(1, QColor(110, 70, 16));
    return g;
}

const QPen Edge(QColor(14, 14, 22), 0.7);

// A slender feather from base to tip, its half-width at the middle.
QPainterPath Feather(const QPointF& base, const QPointF& tip, double width)
{
    const QLineF line(base, tip);
    // The control points lie width to either side of the middle, but a quadratic curve reaches
    // only half as far: width 5 gives a feather 5 across, 2.5 on each side. base and tip must
    // differ, as their distance is the divisor.
    const QPointF normal = QPointF(-line.dy(), line.dx()) / line.length() * width;
    const QPointF mid = (base + tip) / 2;
    QPainterPath f;
    f.moveTo(base);
    f.quadTo(mid + normal, tip);
    f.quadTo(mid - normal, base);
    return f;
}

QPointF Lerp(const QPointF& a, const QPointF& b, double t) { return a + (b - a) * t; }

}  // namespace

QImage GuardianPainter::Paint(double scale)
{
    QImage image = Chisel::Canvas(Width, Height, scale);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    GuardianPainter g(p);
    // The order is the depth order: the cape covers the wing roots, the body covers the tops of
    // the legs, and the sword comes before the arms so that the gauntlets close over its grip.
    g.Aura();
    g.Wing(false);
    g.Wing(true);
    g.Cape();
    g.Legs();
    g.Body();
    Emblems::Sword(p, QPointF(AxisX, 177), QPointF(AxisX, 82), 5);
    g.Arms();
    g.Head();
    p.end();
    return image;
}

void GuardianPainter::Aura()
{
    QRadialGradient glow(QPointF(AxisX, 70), 80);
    glow.setColorAt(0, QColor(90, 110, 170, 70));
    glow.setColorAt(1, QColor(0, 0, 0, 0));
    p_.fillRect(QRectF(0, 0, Width, Height), glow);
    // A ring, not a disc: with radius 14 the gold starts at 7.7, peaks at 10.5 and fades out at
    // 14, leaving the middle clear.
    QRadialGradient halo(QPointF(AxisX, 20), 14);
    halo.setColorAt(0.55, QColor(255, 220, 120, 0));
    halo.setColorAt(0.75, QColor(255, 220, 120, 200));
    halo.setColorAt(1, QColor(255, 220, 120, 0));
    p_.setPen(Qt::NoPen);
    p_.setBrush(halo);
    p_.drawEllipse(QPointF(AxisX, 20), 14, 14);
}

void GuardianPainter::Wing(bool left)
{
    p_.save();
    if (!left) {
        // The coordinates below describe the left wing; this maps x to 89 - x, so the shoulder at
        // 38 lands at 51 for the right one.
        p_.translate(2 * AxisX, 0);
        p_.scale(-1, 1);
    }
    // The wing's arm runs from the shoulder up and out; feathers hang from it.
    const QPointF shoulder(38, 46), wrist(15, 12), tipTop(3, 26);
    const QPointF tipsFrom(32, 96), tipsTo(3, 128);
    const QColor lit = left ? QColor(248, 250, 255) : QColor(196, 204, 222);
    const QColor shade = left ? QColor(120, 130, 156) : QColor(70, 78, 104);

    // Saves the painter around its own pen, so the next feather is outlined with Edge again.
    auto quill = [&](const QPointF& base, const QPointF& tip) {
        p_.save();
        p_.setPen(QPen(QColor(60, 66, 90, 150), 0.5));
        p_.drawLine(Lerp(base, tip, 0.15), Lerp(base, tip, 0.9));
        p_.restore();
    };
    auto featherBrush = [&](const QPainterPath& f) {
        const QRectF b = f.boundingRect();
        QLinearGradient g(b.topLeft(), b.bottomRight());
        g.setColorAt(0, lit);
        g.setColorAt(1, shade);
        return g;
    };
    p_.setPen(Edge);
    // Primaries and secondaries, outermost (longest) first.
    const int primaries = 9;
    // Runs from t = 1 down to 0 so that each inner feather overlaps the one outside it. From 0.5
    // up the base lies between wrist and tipTop, below that between shoulder and wrist: i = 0
    // gives a feather from (3, 26) to (3, 128), i = 4 starts exactly at the wrist, and i = 8 hangs
    // from the shoulder.
    for (int i = 0; i < primaries; ++i) {
        const double t = double(primaries - 1 - i) / (primaries - 1);
        const QPointF base = t < 0.5 ? Lerp(shoulder, wrist, t * 2) : Lerp(wrist, tipTop, (t - 0.5) * 2);
        const QPointF tip = Lerp(tipsFrom, tipsTo, t);
        const QPainterPath f = Feather(base, tip, 3.6 + 1.4 * t);
        p_.setBrush(featherBrush(f));
        p_.drawPath(f);
        quill(base, tip);
    }
    // Coverts: two shorter rows along the arm, the upper one in front.
    const QPointF rows[2][2] = {{QPointF(33, 80), QPointF(6, 64)}, {QPointF(35, 64), QPointF(11, 40)}};
    for (const auto& row : rows)
        for (int i = 0; i < 7; ++i) {
            // Again outermost first, with t = 1 at the wrist and 0 at the shoulder; row[0] holds
            // the tip of the innermost feather and row[1] that of the outermost.
            const double t = double(6 - i) / 6;
            const QPointF base = Lerp(shoulder, wrist, t);
            const QPointF tip = Lerp(row[0], row[1], t);
            const QPainterPath f = Feather(base, tip, 3.6);
            p_.setBrush(featherBrush(f));
            p_.drawPath(f);
            quill(base, tip);
        }
    // The leading edge.
    QPainterPath arm;
    arm.moveTo(shoulder);
    arm.quadTo(QPointF(24, 18), wrist);
    arm.quadTo(QPointF(8, 14), tipTop);
    p_.setBrush(Qt::NoBrush);
    // The dark stroke is 0.6 wider on each side than the light one, which is shifted by only 0.5,
    // so some dark rim stays on both sides.
    p_.setPen(QPen(shade.darker(180), 3.4, Qt::SolidLine, Qt::RoundCap));
    p_.drawPath(arm);
    p_.setPen(QPen(lit, 2.2, Qt::SolidLine, Qt::RoundCap));
    p_.drawPath(arm.translated(-0.3, -0.4));
    p_.restore();
}

void GuardianPainter::Cape()
{
    QPainterPath c;
    c.moveTo(35, 42);
    c.lineTo(54, 42);
    c.cubicTo(60, 80, 64, 130, 64, 164);
    c.quadTo(58, 160, 54, 166);
    c.quadTo(48, 160, 44, 167);
    c.quadTo(38, 160, 33, 166);
    c.quadTo(29, 160, 25, 164);
    c.cubicTo(25, 130, 29, 80, 35, 42);
    QLinearGradient red(25, 0, 64, 0);
    red.setColorAt(0, QColor(170, 26, 30));
    red.setColorAt(0.6, QColor(110, 10, 16));
    red.setColorAt(1, QColor(46, 2, 8));
    p_.setPen(Edge);
    p_.setBrush(red);
    p_.drawPath(c);
}

void GuardianPainter::Legs()
{
    p_.setPen(Edge);
    // The tops at y = 110 stay hidden, as the tassets painted later hang down to 113.
    for (double x : {38.0, 47.0}) {
        QPainterPath leg;
        leg.moveTo(x - 0.5, 110);
        leg.lineTo(x + 5.5, 110);
        leg.lineTo(x + 4.5, 168);
        leg.lineTo(x + 0.5, 168);
        leg.closeSubpath();
        p_.setBrush(Steel(QPointF(x - 1, 110), QPointF(x + 6, 112)));
        p_.drawPath(leg);
        p_.setBrush(Gold(136, 142));
        p_.drawEllipse(QPointF(x + 2.5, 139), 3.6, 2.6);  // knee cop
    }
    for (double side : {-1.0, 1.0}) {
        QPainterPath foot;
        const double x = AxisX + side * 4.5;
        foot.moveTo(x - 3, 167);
        foot.lineTo(x + 3, 167);
        foot.quadTo(x + side * 9 + 3 * side, 175, x + side * 10, 178);
        foot.lineTo(x - side * 3, 178);
        foot.closeSubpath();
        p_.setBrush(Steel(QPointF(x - 4, 167), QPointF(x + 6, 178)));
        p_.drawPath(foot);
    }
}

void GuardianPainter::Body()
{
    p_.setPen(Edge);
    // Tassets hanging from the belt.
    for (int i = 0; i < 4; ++i) {
        // Each plate is 6.5 wide at the top on a step of 6, and 8.6 at the bottom on a step of
        // 8.2, so neighbours overlap slightly while the skirt flares out.
        const double x0 = 33 + i * 6, x1 = 29 + i * 8.2;
        QPainterPath plate;
        plate.moveTo(x0, 84);
        plate.lineTo(x0 + 6.5, 84);
        plate.lineTo(x1 + 8.6, 113);
        plate.quadTo((x1 + x1 + 8.6) / 2, 115.5, x1, 113);
        plate.closeSubpath();
        p_.setBrush(Steel(QPointF(x1, 84), QPointF(x1 + 14, 116)));
        p_.drawPath(plate);
    }
    // Breastplate.
    QPainterPath chest;
    chest.moveTo(33, 43);
    chest.quadTo(AxisX, 39, 56, 43);
    chest.quadTo(58, 64, 52, 85);
    chest.lineTo(37, 85);
    chest.quadTo(31, 64, 33, 43);
    p_.setBrush(Steel(QPointF(32, 40), QPointF(58, 86)));
    p_.drawPath(chest);
    p_.setPen(QPen(QColor(255, 255, 255, 140), 0.8));
    p_.drawLine(QPointF(AxisX - 0.4, 44), QPointF(AxisX - 0.4, 82));
    p_.setPen(QPen(QColor(20, 22, 34, 160), 0.8));
    p_.drawLine(QPointF(AxisX + 0.5, 44), QPointF(AxisX + 0.5, 82));
    // A sun on the chest and the belt.
    p_.setPen(Edge);
    p_.setBrush(Gold(52, 62));
    QPolygonF sun;
    // Sixteen points an eighth of pi apart, alternating between radius 5.2 and 2.4, make eight
    // rays; the first points right, to x = 49.7.
    for (int i = 0; i < 16; ++i) {
        const double a = i * M_PI / 8, r = i % 2 ? 2.4 : 5.2;
        sun << QPointF(AxisX + std::cos(a) * r, 57 + std::sin(a) * r);
    }
    p_.drawPolygon(sun);
    // The belt covers the lower edge of the breastplate at y = 85 and most of the tassets' tops at
    // 84.
    p_.setBrush(Gold(81, 88));
    p_.drawRect(QRectF(35.5, 81.5, 18, 4.5));
    // Pauldrons.
    for (double x : {32.0, 57.0}) {
        p_.setBrush(Steel(QPointF(x - 7, 38), QPointF(x + 7, 53)));
        p_.drawEllipse(QPointF(x, 46), 7.5, 6.5);
        p_.setBrush(Gold(49, 52));
        p_.drawEllipse(QPointF(x, 50.5), 5.5, 1.4);
    }
}

void GuardianPainter::Arms()
{
    for (double side : {-1.0, 1.0}) {
        QPainterPath arm;
        arm.moveTo(AxisX + side * 13.5, 50);
        arm.quadTo(AxisX + side * 17, 64, AxisX + side * 13, 72);
        arm.quadTo(AxisX + side * 7, 82, AxisX + side * 3, 90);
        p_.setBrush(Qt::NoBrush);
        // One path is stroked three times: dark at 6.4, then metal at 5, which leaves a 0.7
        // outline on each side, then a thin highlight shifted to the upper left on both arms
        // alike.
        p_.setPen(QPen(QColor(14, 14, 22), 6.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p_.drawPath(arm);
        p_.setPen(QPen(side < 0 ? QColor(206, 212, 224) : QColor(120, 128, 146), 5, Qt::SolidLine, Qt::RoundCap,
                       Qt::RoundJoin));
        p_.drawPath(arm);
        p_.setPen(QPen(QColor(255, 255, 255, side < 0 ? 150 : 60), 1.2, Qt::SolidLine, Qt::RoundCap));
        p_.drawPath(arm.translated(-1.2, -0.6));
    }
    // Couters at the elbows.
    p_.setPen(Edge);
    for (double side : {-1.0, 1.0}) {
        p_.setBrush(Gold(68, 76));
        p_.drawEllipse(QPointF(AxisX + side * 13.6, 71.5), 3.4, 3.0);
    }
    // Gauntlets folded over the pommel.
    p_.setPen(Edge);
    p_.setBrush(Steel(QPointF(39, 86), QPointF(50, 96)));
    // Hides the ends of both arms at y = 90 and the upper grip; the top of the pommel still shows
    // above.
    p_.drawRoundedRect(QRectF(39, 86.5, 11, 8), 3, 3);
    p_.setPen(QPen(QColor(20, 22, 34, 180), 0.6));
    for (double x : {42.0, 44.5, 47.0})
        p_.drawLine(QPointF(x, 87.5), QPointF(x, 93.5));
}

void GuardianPainter::Head()
{
    p_.setPen(Edge);
    p_.setBrush(QColor(150, 110, 90));
    p_.drawRect(QRectF(41.5, 32, 6, 8));  // neck
    // Face.
    QRadialGradient skin(QPointF(42.5, 24), 8);
    skin.setColorAt(0, QColor(250, 220, 196));
    skin.setColorAt(1, QColor(170, 118, 92));
    p_.setBrush(skin);
    p_.drawEllipse(QPointF(AxisX, 26), 4.6, 6.2);
    // Helmet: dome, cheek guards and a red crest.
    QPainterPath helm;
    helm.moveTo(36.5, 30);
    helm.cubicTo(35, 12, 54, 12, 52.5, 30);
    // The outline turns inwards here: cheek guards and brow frame an opening that shows the face
    // already painted.
    helm.lineTo(49.5, 31);
    helm.lineTo(49, 24);
    helm.quadTo(AxisX, 21, 40, 24);
    helm.lineTo(39.5, 31);
    helm.closeSubpath();
    // Built after the helmet but painted before it, so that the dome overlaps the root of the
    // crest.
    QPainterPath crest;
    crest.moveTo(AxisX, 14);
    crest.cubicTo(50, 4, 60, 8, 62, 20);
    crest.cubicTo(58, 13, 52, 12, AxisX + 1, 17);
    crest.closeSubpath();
    QLinearGradient plume(44, 6, 62, 20);
    plume.setColorAt(0, QColor(230, 60, 50));
    plume.setColorAt(1, QColor(90, 8, 10));
    p_.setBrush(plume);
    p_.drawPath(crest);
    p_.setBrush(Steel(QPointF(37, 13), QPointF(53, 31)));
    p_.drawPath(helm);
    p_.setBrush(Gold(20, 23));
    p_.drawRect(QRectF(39.8, 21.6, 9.4, 1.6));
    // Eyes under the brow.
    p_.setPen(Qt::NoPen);
    p_.setBrush(QColor(40, 60, 120));
    p_.drawEllipse(QPointF(42.6, 26), 0.9, 0.7);
    p_.drawEllipse(QPointF(46.4, 26), 0.9, 0.7);
}
