/*
 * Paints each pixel as the base colour times a brightness, which starts at 1 and is shifted by
 * noise layers sampled in logical coordinates.
 */
#include "art/gen/Stone.h"

#include "art/gen/Noise.h"

#include <algorithm>
#include <cmath>

namespace {

// With the default style the brightness can reach about 2, so a channel may pass 255 before the
// clamp.
int ClampByte(double v) { return std::clamp(int(std::lround(v)), 0, 255); }

}  // namespace

QImage Stone::Texture(const QRectF& rect, double scale, const StoneStyle& style)
{
    const int w = int(std::ceil(rect.width() * scale));
    const int h = int(std::ceil(rect.height() * scale));
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    const Noise noise(style.seed);
    const double f = 1.0 / style.featureSize;

    for (int j = 0; j < h; ++j) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(j));
        for (int i = 0; i < w; ++i) {
            // Samples the pixel's centre: at scale 2, pixels 0 and 1 fall at 0.25 and 0.75 of the
            // first logical pixel.
            const double x = rect.x() + (i + 0.5) / scale;
            const double y = rect.y() + (j + 0.5) / scale;
            double light = 1.0;
            light += style.mottle * (noise.Fbm(x * f, y * f, 5) - 0.5) * 2.0;
            // Grain follows the logical pixel so 1x and 2x share one look.
            light += style.grain * (noise.Cell(int(std::floor(x * 1.5)), int(std::floor(y * 1.5))) - 0.5);
            light += style.veins * noise.Ridge(x * f * 0.6 + 40, y * f * 0.9 - 7, 9.0);
            // The offsets keep the specks from following the grain. A speckle of 0.04 darkens
            // values below 0.02 and lightens those above 0.98.
            const double s = noise.Cell(int(std::floor(x * 0.9)) + 901, int(std::floor(y * 0.9)) - 377);
            if (s < style.speckle * 0.5)
                light -= 0.35;
            else if (s > 1.0 - style.speckle * 0.5)
                light += 0.35;
            line[i] = qRgb(ClampByte(style.base.red() * light), ClampByte(style.base.green() * light),
                           ClampByte(style.base.blue() * light));
        }
    }
    image.setDevicePixelRatio(scale);
    return image;
}
