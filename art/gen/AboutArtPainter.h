#pragma once
// The About box's pictures: the grey stone bars of its frame and the OK
// plaque.

#include <QImage>

class AboutArtPainter {
public:
    // A bar of width x height; horizontal when wider than high. Light falls
    // from the top left, so the bar is lit on its top or left edge.
    static QImage FrameBar(int width, int height, double scale, unsigned seed);
    static QImage OkPlaque(double scale);
};
