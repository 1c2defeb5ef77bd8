/*
 * Paints the editor window's background in layers through one QPainter. Paint makes the canvas,
 * wraps the painter and scale in a BackgroundPainter and calls the steps from the wall up to the
 * signatures, each drawing over what is already there. Coordinates are logical pixels of the 620 x
 * 428 picture, and the scale is handed on where stone texture is made. The legend and the field
 * strips take their places from BackgroundLayout.h, while the other positions are written into the
 * steps. Steps share the painter's pen, brush and clip, so each sets what it needs before drawing.
 */
#include "art/gen/BackgroundPainter.h"

#include "art/BackgroundLayout.h"
#include "art/gen/Chisel.h"
#include "art/gen/Emblems.h"
#include "art/gen/Noise.h"
#include "colourtext/ColourCodes.h"

#include <cmath>

namespace {

QRectF ToRect(const ArtRect& r) { return QRectF(r.left, r.top, r.width, r.height); }

const StoneStyle WallStone{QColor(66, 63, 70), 0.34, 0.16, 0.16, 0.05, 26, 11};
const StoneStyle SlateStone{QColor(30, 28, 33), 0.25, 0.12, 0.10, 0.02, 30, 23};
const StoneStyle PlateStone{QColor(92, 88, 94), 0.28, 0.16, 0.22, 0.05, 18, 37};

// Fills r with stone, then shades its edges as sunken. The bevel comes second, or the texture
// would cover it.
void Recess(QPainter& p, const QRectF& r, double scale, const StoneStyle& stone, double bevel)
{
    p.drawImage(r.topLeft(), Stone::Texture(r, scale, stone));
    Chisel::Bevel(p, r, bevel, false, 120, 150);
}

}  // namespace

QImage BackgroundPainter::Paint(double scale)
{
    QImage image = Chisel::Canvas(Width, Height, scale);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    BackgroundPainter painter(p, scale);
    // The wall has to come first, as its texture covers the whole picture.
    painter.Wall();
    painter.InfoPlate();
    painter.Header();
    painter.Medallion();
    painter.ButtonWells();
    painter.Legend();
    painter.FieldSlab();
    painter.Logo();
    painter.Signatures();
    // Ends painting before the image is handed to the caller, so no active painter still refers to
    // it.
    p.end();
    return image;
}

void BackgroundPainter::Wall()
{
    const QRectF all(0, 0, Width, Height);
    p_.drawImage(QPointF(0, 0), Stone::Texture(all, scale_, WallStone));
    Masonry();
    // Warm light near the upper left fades into darkness. The middle stop lies at 0.6 * 760 = 456
    // pixels from the centre, and the far corner comes out darkest.
    QRadialGradient light(QPointF(120, 60), 760);
    light.setColorAt(0, QColor(255, 240, 210, 30));
    light.setColorAt(0.6, QColor(0, 0, 0, 40));
    light.setColorAt(1, QColor(0, 0, 0, 140));
    p_.fillRect(all, light);
    Chisel::Bevel(p_, all, 3, true, 90, 170);
}

void BackgroundPainter::Masonry()
{
    // Courses of dressed blocks, each a little lighter or darker than its
    // neighbours; the lowest course runs unbroken behind the logo.
    const Noise tone(5);
    const double course = 46, block = 92;
    p_.save();
    for (int row = 0; row < 9; ++row) {
        // Row 0 is a cut course from 0 to 30, and rows 1 to 7 are 46 high. Row 8 runs from 30 + 7
        // * 46 = 352 down to the picture's edge at 428.
        const double top = row == 0 ? 0 : 30 + (row - 1) * course;
        const double bottom = row == 8 ? Height : 30 + row * course;
        // Odd rows are shifted by 46 - 20 = 26 and even rows by -20, so upright joints do not line
        // up from one course to the next.
        const double shift = (row % 2) * block / 2 - 20;
        // Starting at -1 fills the left edge of the odd rows: their block 0 begins at 26, and
        // block -1 covers -66 to 26.
        for (int col = -1; col * block + shift < Width; ++col) {
            const QRectF r(col * block + shift, top, block, bottom - top);
            // The sign picks shade or light and the distance from 0.5 sets its strength: a cell
            // value of 0.25 gives black at alpha 17, 0.75 gives warm white at alpha 9.
            const double t = tone.Cell(row, col) - 0.5;
            p_.fillRect(r, t < 0 ? QColor(0, 0, 0, int(-t * 70)) : QColor(255, 245, 225, int(t * 36)));
            if (row == 8)
                continue;
            // A dark line with a pale one just beside it reads as a groove lit from the top left.
            p_.setPen(QPen(QColor(0, 0, 0, 150), 1.2));
            p_.drawLine(QPointF(r.left(), r.top()), QPointF(r.left(), r.bottom()));
            p_.setPen(QPen(QColor(255, 240, 210, 40), 1));
            p_.drawLine(QPointF(r.left() + 1.2, r.top()), QPointF(r.left() + 1.2, r.bottom()));
        }
        // The first course begins at the picture's edge, so it has no joint above it.
        if (row == 0)
            continue;
        p_.setPen(QPen(QColor(0, 0, 0, 150), 1.2));
        p_.drawLine(QPointF(0, top), QPointF(Width, top));
        p_.setPen(QPen(QColor(255, 240, 210, 40), 1));
        p_.drawLine(QPointF(0, top + 1.2), QPointF(Width, top + 1.2));
    }
    p_.restore();
}

void BackgroundPainter::InfoPlate()
{
    // Dark under "Monster Number :" and "Level :" and their values.
    Recess(p_, QRectF(2, 3, 122, 38), scale_, SlateStone, 1.5);
}

void BackgroundPainter::Header()
{
    // The crest is centred on x = 270. The boxes of the two words end and begin 42 pixels from it,
    // at 228 and 312.
    Emblems::Crest(p_, QPointF(270, 46), 70);
    const QFont font = Chisel::Font("Liberation Serif", 19, QFont::Bold, false, 2.5);
    Chisel::EngravedText(p_, Chisel::TextPath(font, "MONSTER", QRectF(128, 34, 100, 24)), QColor(34, 30, 32));
    Chisel::EngravedText(p_, Chisel::TextPath(font, "EDITOR", QRectF(312, 34, 98, 24)), QColor(34, 30, 32));
    // Thin grooves that carry the words towards the crest.
    for (double y : {62.0, 66.0}) {
        p_.setPen(QPen(QColor(0, 0, 0, 150), 1));
        p_.drawLine(QPointF(132, y), QPointF(228, y));
        p_.drawLine(QPointF(312, y), QPointF(408, y));
        p_.setPen(QPen(QColor(255, 240, 210, 50), 1));
        p_.drawLine(QPointF(132, y + 1), QPointF(228, y + 1));
        p_.drawLine(QPointF(312, y + 1), QPointF(408, y + 1));
    }
}

void BackgroundPainter::Medallion()
{
    const QPointF c(98, 124);
    const double outer = 46, inner = 36;
    p_.save();
    p_.setPen(Qt::NoPen);
    p_.setBrush(QColor(0, 0, 0, 140));
    p_.drawEllipse(c + QPointF(2.5, 3), outer, outer);
    // The sweep starts at 135 degrees, the upper left, where the ring is brightest, and is darkest
    // halfway round at the lower right. Equal colours at 0 and 1 avoid a seam.
    QConicalGradient iron(c, 135);
    iron.setColorAt(0, QColor(190, 186, 180));
    iron.setColorAt(0.25, QColor(90, 88, 92));
    iron.setColorAt(0.5, QColor(40, 38, 42));
    iron.setColorAt(0.75, QColor(90, 88, 92));
    iron.setColorAt(1, QColor(190, 186, 180));
    p_.setBrush(iron);
    p_.drawEllipse(c, outer, outer);
    QPainterPath face;
    face.addEllipse(c, inner, inner);
    // Keeps the square texture and its shading inside the round face.
    p_.setClipPath(face);
    const QRectF box(c.x() - inner, c.y() - inner, 2 * inner, 2 * inner);
    p_.drawImage(box.topLeft(), Stone::Texture(box, scale_, SlateStone));
    QRadialGradient shade(c - QPointF(14, 14), 60);
    shade.setColorAt(0, QColor(0, 0, 0, 0));
    shade.setColorAt(1, QColor(0, 0, 0, 170));
    p_.fillRect(box, shade);
    // The runes sit at radius 41, outside the face's 36, so they would vanish if the clip stayed
    // on.
    p_.setClipping(false);

    // Runes round the ring: short strokes picked by a fixed-seed hash.
    const Noise pick(77);
    const double runeRadius = (outer + inner) / 2;
    for (int i = 0; i < 16; ++i) {
        const double a = i * M_PI / 8;
        // Saved for each rune, or the shifts and turns would add up from one to the next.
        p_.save();
        p_.translate(c + QPointF(std::cos(a), std::sin(a)) * runeRadius);
        // The extra 90 degrees turns the upright stroke to run along the radius: at a = 0 its top
        // points right, away from the centre.
        p_.rotate(a * 180 / M_PI + 90);
        QPainterPath rune;
        rune.moveTo(0, -3.2);
        rune.lineTo(0, 3.2);
        // Scales the hash to a kind, so 0.6 gives int(2.4) = 2. The stem is already in the path,
        // and the kind adds its side strokes.
        const int kind = int(pick.Cell(i, 3) * 4);
        if (kind == 0) { rune.moveTo(0, -3.2); rune.lineTo(2.4, -1); }
        if (kind == 1) { rune.moveTo(-2.2, -2); rune.lineTo(2.2, 0.5); }
        if (kind == 2) { rune.moveTo(0, -0.5); rune.lineTo(-2.4, 1.8); rune.moveTo(0, -0.5); rune.lineTo(2.4, 1.8); }
        if (kind == 3) { rune.moveTo(0, -3.2); rune.lineTo(2.4, -1.6); rune.lineTo(0, 0); }
        p_.setPen(QPen(QColor(255, 236, 200, 90), 1.3, Qt::SolidLine, Qt::RoundCap));
        p_.drawPath(rune.translated(0.6, 0.6));
        p_.setPen(QPen(QColor(10, 8, 8, 230), 1.3, Qt::SolidLine, Qt::RoundCap));
        p_.drawPath(rune);
        p_.restore();
    }
    // A glowing stone set in the middle.
    QRadialGradient glow(c, 30);
    glow.setColorAt(0, QColor(255, 60, 20, 120));
    glow.setColorAt(1, QColor(255, 60, 20, 0));
    // The pen is back to none here, because each rune's restore undid its own pen.
    p_.setBrush(glow);
    p_.drawEllipse(c, 30, 30);
    // Eight corners at radius 14, turned by 22.5 degrees so that the stone has flat sides at top,
    // bottom, left and right. It sits inside the brass disc of radius 17.
    QPolygonF gem;
    for (int i = 0; i < 8; ++i)
        gem << c + QPointF(std::cos(i * M_PI / 4 + M_PI / 8), std::sin(i * M_PI / 4 + M_PI / 8)) * 14;
    p_.setBrush(Chisel::Brass(c.y() - 16, c.y() + 16));
    p_.drawEllipse(c, 17, 17);
    QRadialGradient ruby(c - QPointF(5, 5), 22);
    ruby.setColorAt(0, QColor(255, 170, 150));
    ruby.setColorAt(0.25, QColor(220, 30, 30));
    ruby.setColorAt(1, QColor(60, 0, 6));
    p_.setBrush(ruby);
    p_.setPen(QPen(QColor(40, 0, 0), 0.8));
    p_.drawPolygon(gem);
    p_.setPen(QPen(QColor(255, 200, 190, 120), 0.8));
    QPolygonF table;
    for (const QPointF& corner : gem) {
        // Each corner pulled in to 0.45 of its distance, radius 6.3, gives the flat top of the
        // stone, and the line back to the outer corner draws a facet edge.
        table << c + (corner - c) * 0.45;
        p_.drawLine(table.back(), corner);
    }
    p_.drawPolygon(table);
    p_.setPen(Qt::NoPen);
    p_.setBrush(QColor(255, 255, 255, 200));
    p_.drawEllipse(c - QPointF(5, 6), 2.2, 1.6);
    p_.restore();
}

void BackgroundPainter::ButtonWells()
{
    // Plain, smooth recesses: the picture buttons lie on them.
    for (const QRectF& r : {QRectF(193, 89, 211, 103), QRectF(411, 121, 197, 71)}) {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, QColor(26, 24, 28));
        g.setColorAt(1, QColor(38, 36, 40));
        p_.fillRect(r, g);
        Chisel::Bevel(p_, r, 2.5, false, 120, 160);
    }
}

void BackgroundPainter::Legend()
{
    // Holds the whole grid of LegendCell: the last column ends at 422 + 4 * 38 + 34 = 608 and the
    // last row at 30 + 2 * 29 + 25 = 113, inside the plate's 612 and 118.
    const QRectF plate(414, 5, 198, 113);
    Chisel::Plaque(p_, plate, scale_, PlateStone, 4);
    for (const QPointF& c : {QPointF(420, 11), QPointF(606, 11), QPointF(420, 112), QPointF(606, 112)})
        Chisel::Rivet(p_, c, 2.6);
    Chisel::EngravedText(p_, Chisel::TextPath(Chisel::Font("Liberation Serif", 15, QFont::Bold, false, 1),
                                              "Colour Codes", QRectF(414, 9, 198, 16)),
                         QColor(40, 36, 38));

    const QFont codeFont = Chisel::Font("DejaVu Sans Mono", 14, QFont::Bold);
    for (int i = 0; i < LegendCount; ++i) {
        const QRectF cell = ToRect(LegendCell(i));
        // The cell's index is also the table's, so reordering the table moves the legend with it.
        // The table needs at least LegendCount entries.
        const ColourCode& code = ColourCodeTable[std::size_t(i)];
        const QColor colour(RedOf(code.Colour), GreenOf(code.Colour), BlueOf(code.Colour));
        p_.fillRect(cell, QColor(24, 23, 27));
        Chisel::Bevel(p_, cell, 1.5, false, 110, 170);
        const QString text = QStringLiteral("`") + QChar(code.code);
        p_.setPen(Qt::NoPen);
        p_.setBrush(colour);
        // The 8 pixels taken off the bottom keep the code clear of the colour bar, which fills the
        // span from 6 to 3 pixels above the cell's lower edge.
        p_.drawPath(Chisel::TextPath(codeFont, text, cell.adjusted(2, 2, -2, -8)));
        // A bar of the exact colour, drawn without smoothing so it stays pure.
        p_.save();
        p_.setRenderHint(QPainter::Antialiasing, false);
        p_.fillRect(QRectF(cell.left() + 5, cell.bottom() - 6, cell.width() - 10, 3), colour);
        p_.restore();
    }
}

void BackgroundPainter::FieldSlab()
{
    const QRectF slab(86, 191, 524, 178);
    Recess(p_, slab, scale_, SlateStone, 3);
    for (const QPointF& c : {QPointF(92, 197), QPointF(604, 197), QPointF(92, 363), QPointF(604, 363)})
        Chisel::Rivet(p_, c, 2.4);

    for (int row = 0; row < StripCount; ++row) {
        const QRectF strip = ToRect(FieldStrip(row));
        // Leaves a brass rim of 2 pixels round the black strip. Frames are 22 high at a pitch of
        // 24, so 2 pixels of slate show between them.
        const QRectF frame = strip.adjusted(-2, -2, 2, 2);
        p_.fillRect(frame, Chisel::Brass(frame.top(), frame.bottom()));
        Chisel::Bevel(p_, frame, 1, true, 120, 140);
        p_.save();
        // Hard edges keep the strip plain black, with no brass blended into its border.
        p_.setRenderHint(QPainter::Antialiasing, false);
        p_.fillRect(strip, Qt::black);
        p_.restore();
    }

    // A sword on the wall beside the captions.
    Emblems::Sword(p_, QPointF(45, 364), QPointF(45, 196), 9);
}

void BackgroundPainter::Logo()
{
    const QFont font = Chisel::Font("Liberation Serif", 54, QFont::Bold, false, 4);
    const QPainterPath text = Chisel::TextPath(font, "VARNHOLT", QRectF(10, 371, 376, 42));
    // The gradient and the bar below follow the outline's real bounds, so they still fit if the
    // font gives letters of another size.
    const QRectF b = text.boundingRect();
    // A dark glow behind the letters keeps them clear of the granite.
    p_.save();
    // Half of the 6-pixel pen falls outside the outline, so the glow shows 3 pixels beyond the
    // letters.
    p_.setPen(QPen(QColor(0, 0, 0, 90), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p_.drawPath(text);
    p_.restore();
    QLinearGradient gold(0, b.top(), 0, b.bottom());
    gold.setColorAt(0.0, QColor(255, 246, 196));
    gold.setColorAt(0.42, QColor(232, 178, 64));
    // The sharp dip to dark at mid-height, between two lighter bands, makes the face look like
    // polished metal.
    gold.setColorAt(0.5, QColor(150, 92, 20));
    gold.setColorAt(0.62, QColor(206, 140, 40));
    gold.setColorAt(1.0, QColor(255, 214, 120));
    Chisel::RaisedText(p_, text, gold, QColor(40, 18, 4), QColor(255, 250, 220));

    // A bar under the title with a diamond at each end.
    const double y = 418;
    p_.save();
    p_.setPen(Qt::NoPen);
    p_.setBrush(QColor(0, 0, 0, 140));
    // Lies lower than the bar drawn next and reaches 1.5 pixels below it, which leaves a thin
    // shadow showing.
    p_.drawRect(QRectF(b.left() + 10, y - 0.5, b.width() - 20, 3));
    p_.setBrush(Chisel::Brass(y - 2, y + 2));
    p_.drawRect(QRectF(b.left() + 8, y - 1.5, b.width() - 16, 2.5));
    // Each diamond spans 4 pixels either side of its centre, from 2 to 10 in from the lettering's
    // edge, and so covers the bar's end at 8.
    for (double x : {b.left() + 6, b.right() - 6}) {
        const QPolygonF diamond{QPointF(x, y - 5), QPointF(x + 4, y), QPointF(x, y + 5), QPointF(x - 4, y)};
        p_.setPen(QPen(QColor(40, 18, 4), 0.8));
        p_.drawPolygon(diamond);
    }
    p_.restore();
}

void BackgroundPainter::Signatures()
{
    const QFont small = Chisel::Font("DejaVu Serif", 10, QFont::Bold, true, 0.5);
    Chisel::RaisedText(p_, Chisel::TextPath(small, "carved by", QRectF(400, 371, 100, 11), Qt::AlignLeft | Qt::AlignVCenter),
                       QBrush(QColor(196, 184, 150)), QColor(20, 12, 6), QColor(240, 232, 210));
    const QFont hand = Chisel::Font("DejaVu Serif", 16, QFont::Bold, true);
    const QBrush ink(QColor(226, 210, 170));
    const QColor rim(20, 12, 6);
    Chisel::RaisedText(p_, Chisel::TextPath(hand, "Tamsin Orrery", QRectF(404, 384, 150, 18), Qt::AlignLeft | Qt::AlignVCenter),
                       ink, rim, QColor(255, 250, 230));
    // Right-aligned in a box further right and 18 pixels lower than the first name's, so the two
    // names are stepped.
    Chisel::RaisedText(p_, Chisel::TextPath(hand, "Corvin Ashdale", QRectF(456, 402, 150, 18), Qt::AlignRight | Qt::AlignVCenter),
                       ink, rim, QColor(255, 250, 230));
    // A flourish under each name.
    p_.save();
    QPainterPath swash;
    swash.moveTo(404, 404);
    swash.cubicTo(450, 398, 500, 410, 550, 400);
    // A second moveTo starts a separate curve, so one path holds both flourishes and the shadow
    // and the stroke each need one call.
    swash.moveTo(470, 422);
    swash.cubicTo(520, 416, 570, 426, 608, 417);
    p_.setPen(QPen(QColor(0, 0, 0, 150), 1.6, Qt::SolidLine, Qt::RoundCap));
    p_.drawPath(swash.translated(0.8, 1));
    p_.setPen(QPen(QColor(210, 190, 140), 1.1, Qt::SolidLine, Qt::RoundCap));
    p_.drawPath(swash);
    p_.restore();
}
