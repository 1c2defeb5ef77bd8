#pragma once
// Procedural stone: a grained, mottled surface with faint veins and
// speckles, rendered at a given scale for a rectangle in logical pixels.

#include <QColor>
#include <QImage>
#include <QRectF>

#include <cstdint>

struct StoneStyle {
    QColor base;              // the mean colour of the surface
    double mottle = 0.35;     // large, soft light and dark patches
    double grain = 0.18;      // fine per-pixel grain
    double veins = 0.25;      // pale veins
    double speckle = 0.04;    // share of bright or dark mineral specks
    double featureSize = 22;  // logical pixels between mottle patches
    std::uint32_t seed = 1;
};

class Stone {
public:
    // The surface for rect (logical pixels) as an image of rect.size() * scale
    // device pixels whose device pixel ratio is scale.
    static QImage Texture(const QRectF& rect, double scale, const StoneStyle& style);
};
