/*
 * Paints the About box's frame bars, as grey stone shaded across their thin side, and its OK
 * plaque, which ButtonPainter draws at the 66 x 22 size that AboutLayout gives the OK picture.
 */
#include "art/gen/AboutArtPainter.h"

#include "art/gen/ButtonPainter.h"
#include "art/gen/Chisel.h"

#include <QPainter>

QImage AboutArtPainter::FrameBar(int width, int height, double scale, unsigned seed)
{
    const StoneStyle grey{QColor(150, 148, 152), 0.30, 0.22, 0.18, 0.06, 8, seed};
    QImage image = Chisel::Canvas(width, height, scale);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF all(0, 0, width, height);
    p.drawImage(QPointF(0, 0), Stone::Texture(all, scale, grey));
    const bool horizontal = width > height;
    // Runs over the thin side: a 340 x 4 bar is shaded from y 0 to 4, so its light and dark edges
    // follow its length.
    QLinearGradient across = horizontal ? QLinearGradient(0, 0, 0, height) : QLinearGradient(0, 0, width, 0);
    across.setColorAt(0, QColor(255, 252, 240, 120));
    across.setColorAt(0.35, QColor(255, 255, 255, 0));
    across.setColorAt(0.65, QColor(0, 0, 0, 0));
    across.setColorAt(1, QColor(0, 0, 0, 150));
    p.fillRect(all, across);
    p.end();
    return image;
}

QImage AboutArtPainter::OkPlaque(double scale)
{
    return ButtonPainter::Paint(66, 22, "OK", ButtonPainter::Emblem::Rivets, scale);
}
