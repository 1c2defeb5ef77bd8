/*
 * Holds the drawing tools the art painters share: canvases, fonts, text outlines, bevels,
 * lettering, rivets, plaques and brass. Text is turned into a path by TextPath and then drawn by
 * RaisedText or EngravedText, which stack shifted copies of that path. Light is taken to fall from
 * the top left throughout, so highlights lean that way and shadows the other. The functions that
 * draw restore the painter's state before they return.
 */
#include "art/gen/Chisel.h"

#include <QFontMetricsF>

QImage Chisel::Canvas(int width, int height, double scale, QImage::Format format)
{
    // Fractions are cut off: a width of 4 at scale 1.6 gives 6 device pixels. The device pixel
    // ratio then lets callers go on drawing in logical units.
    QImage image(int(width * scale), int(height * scale), format);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::black);
    return image;
}

QFont Chisel::Font(const QString& family, double pixelSize, int weight, bool italic, double letterSpacing)
{
    QFont font(family);
    font.setPixelSize(int(pixelSize));
    font.setWeight(QFont::Weight(weight));
    font.setItalic(italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    // Zero leaves the font's own spacing alone.
    if (letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

QPainterPath Chisel::TextPath(const QFont& font, const QString& text, const QRectF& box, Qt::Alignment align)
{
    QPainterPath path;
    path.addText(0, 0, font, text);
    // Measures the drawn outline, not the font's line height, so a word is placed by its visible
    // ink. Without a matching flag it goes to the left and to the vertical centre.
    const QRectF b = path.boundingRect();
    double dx = box.left() - b.left();
    if (align & Qt::AlignHCenter)
        dx = box.center().x() - b.center().x();
    else if (align & Qt::AlignRight)
        dx = box.right() - b.right();
    double dy = box.center().y() - b.center().y();
    if (align & Qt::AlignTop)
        dy = box.top() - b.top();
    else if (align & Qt::AlignBottom)
        dy = box.bottom() - b.bottom();
    return path.translated(dx, dy);
}

void Chisel::Bevel(QPainter& p, const QRectF& r, double width, bool raised, int lightAlpha, int darkAlpha)
{
    // A sunken bevel swaps the strengths along with the sides: with 120 and 150, the top and left
    // become black at 120 and the bottom and right light at 150 * 2 / 3 = 100.
    const QColor light(255, 246, 225, raised ? lightAlpha : darkAlpha * 2 / 3);
    const QColor dark(0, 0, 0, raised ? darkAlpha : lightAlpha);
    const QColor topLeft = raised ? light : dark;
    const QColor bottomRight = raised ? dark : light;
    const QPointF a = r.topLeft(), b = r.topRight(), c = r.bottomRight(), d = r.bottomLeft();
    const QPointF ia = a + QPointF(width, width), ib = b + QPointF(-width, width);
    const QPointF ic = c + QPointF(-width, -width), id = d + QPointF(width, -width);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(topLeft);
    p.drawPolygon(QPolygonF{a, b, ib, ia});
    p.drawPolygon(QPolygonF{a, ia, id, d});
    p.setBrush(bottomRight);
    p.drawPolygon(QPolygonF{c, d, id, ic});
    p.drawPolygon(QPolygonF{c, ic, ib, b});
    p.restore();
}

// Works from the bottom up: two soft shadows, the rim, the letter in edgeLight, then the face
// shifted down and right. The shift leaves a sliver of edgeLight along the top left edges.
void Chisel::RaisedText(QPainter& p, const QPainterPath& text, const QBrush& face, const QColor& rim,
                        const QColor& edgeLight)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 150));
    p.drawPath(text.translated(1.4, 1.6));
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawPath(text.translated(2.4, 2.8));
    p.strokePath(text, QPen(rim, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(edgeLight);
    p.drawPath(text);
    // Keeps the shifted face inside the letter; intersecting also respects a clip the caller has
    // set.
    p.setClipPath(text, Qt::IntersectClip);
    p.setBrush(face);
    p.drawPath(text.translated(0.6, 0.7));
    p.restore();
}

// The reverse of RaisedText: the pale copy lies below and to the right, and the shifted inside
// leaves a dark sliver at the top left, as the shaded wall of a cut.
void Chisel::EngravedText(QPainter& p, const QPainterPath& text, const QColor& inside)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 240, 210, 70));
    p.drawPath(text.translated(0.8, 0.9));
    p.setBrush(QColor(0, 0, 0, 200));
    p.drawPath(text);
    p.setClipPath(text, Qt::IntersectClip);
    p.setBrush(inside);
    p.drawPath(text.translated(0.7, 0.8));
    p.restore();
}

void Chisel::Rivet(QPainter& p, const QPointF& centre, double radius)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 140));
    p.drawEllipse(centre + QPointF(0.8, 0.9), radius, radius);
    // The centre is shifted towards the light and the radius stretched to 1.5, so the lower right
    // edge of the dome reaches the darkest stop.
    QRadialGradient dome(centre - QPointF(radius * 0.4, radius * 0.45), radius * 1.5);
    dome.setColorAt(0, QColor(236, 226, 205));
    dome.setColorAt(0.35, QColor(140, 128, 112));
    dome.setColorAt(1, QColor(30, 26, 24));
    p.setBrush(dome);
    p.drawEllipse(centre, radius, radius);
    p.restore();
}

void Chisel::Plaque(QPainter& p, const QRectF& r, double scale, const StoneStyle& stone, double corner)
{
    QPainterPath outline;
    // The half-pixel inset keeps the one-pixel outline wholly within r.
    outline.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), corner, corner);
    p.save();
    p.setClipPath(outline);
    p.drawImage(r.topLeft(), Stone::Texture(r, scale, stone));
    // Light falls from the top left across the slab.
    QLinearGradient wash(r.topLeft(), r.bottomRight());
    wash.setColorAt(0, QColor(255, 250, 235, 45));
    wash.setColorAt(1, QColor(0, 0, 0, 70));
    p.fillRect(r, wash);
    Bevel(p, r.adjusted(1, 1, -1, -1), 2.5, true, 120, 160);
    // Lifts the clip before the outline is drawn, since it would cut off the outer half of that
    // line.
    p.restore();
    p.save();
    p.setPen(QPen(QColor(12, 10, 10), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);
    p.restore();
}

// The gradient is fixed to the painter's coordinates, so top and bottom have to be those of the
// shape it fills; beyond them the end colours simply continue.
QLinearGradient Chisel::Brass(double top, double bottom)
{
    QLinearGradient g(0, top, 0, bottom);
    g.setColorAt(0.0, QColor(255, 240, 180));
    g.setColorAt(0.45, QColor(214, 168, 72));
    g.setColorAt(0.55, QColor(168, 118, 40));
    g.setColorAt(1.0, QColor(230, 190, 100));
    return g;
}
