#pragma once
// The carver's tools shared by every picture: bevels lit from the top left,
// raised and engraved lettering, rivets and stone plaques.

#include "art/gen/Stone.h"

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>

class Chisel {
public:
    // A black picture of width x height logical pixels, rendered at scale.
    static QImage Canvas(int width, int height, double scale, QImage::Format format = QImage::Format_RGB32);
    // An antialiased, unhinted font so that the 1x and 2x pictures agree.
    static QFont Font(const QString& family, double pixelSize, int weight = QFont::Bold,
                      bool italic = false, double letterSpacing = 0);
    // The outline of text, placed in box as align says (horizontally and
    // vertically on the glyphs' own bounds).
    static QPainterPath TextPath(const QFont& font, const QString& text, const QRectF& box,
                                 Qt::Alignment align = Qt::AlignCenter);

    // Light on the top and left edges, shade on the bottom and right; raised
    // false swaps them (a recess).
    static void Bevel(QPainter& p, const QRectF& r, double width, bool raised, int lightAlpha = 110,
                      int darkAlpha = 150);
    // Letters standing out of the surface: a cast shadow to the bottom right, a
    // dark rim, the face and a lit top-left edge.
    static void RaisedText(QPainter& p, const QPainterPath& text, const QBrush& face, const QColor& rim,
                           const QColor& edgeLight);
    // Letters cut into the surface: dark inside, lit on the lower right rim.
    static void EngravedText(QPainter& p, const QPainterPath& text, const QColor& inside);
    // A domed iron rivet.
    static void Rivet(QPainter& p, const QPointF& centre, double radius);
    // A raised stone slab filling r with a dark outline, as the buttons are.
    static void Plaque(QPainter& p, const QRectF& r, double scale, const StoneStyle& stone,
                       double corner = 3);
    // The gradient of polished brass from light (top) to shade (bottom).
    static QLinearGradient Brass(double top, double bottom);
};
