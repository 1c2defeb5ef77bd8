#pragma once
// The editor window's full-size picture (620 x 428 logical pixels): a granite
// wall with the crest and title, the legend of the colour codes, the framed
// strips behind the fields, plain wells under the picture buttons, the game's
// logo and the makers' signatures.

#include <QImage>
#include <QPainter>

class BackgroundPainter {
public:
    static constexpr int Width = 620;
    static constexpr int Height = 428;
    static QImage Paint(double scale);

private:
    explicit BackgroundPainter(QPainter& p, double scale) : p_(p), scale_(scale) {}
    void Wall();
    void Masonry();
    void InfoPlate();
    void Header();
    void Medallion();
    void ButtonWells();
    void Legend();
    void FieldSlab();
    void Logo();
    void Signatures();

    QPainter& p_;
    double scale_;
};
