#pragma once
// The faces that the forms name, mapped to fonts that this system has.
//
// "MS Sans Serif" is the free bitmap clone that Wine ships (fontconfig hides
// bitmap faces, so the layer loads it itself) where the screen does not scale
// (device pixel ratio 1), else Liberation Sans narrowed to the same widths.
// The clone has one style only; its bold and italic are made from it as
// Windows makes them of a bitmap face (see BitmapText below).
// "Times New Roman" is its metric clone Liberation Serif.
// "System" with fixed pitch is Liberation Mono, the metric clone of the
// fixed-pitch face that stands in for System at small sizes; without fixed
// pitch it is Wine's System clone. Sizes are pixel sizes: the height that the
// form gives is the character height, as the forms were drawn with it.

#include "platform/core/Types.h"

#include <QFont>
#include <QRect>
#include <QString>

class QColor;
class QPainter;

QFont ToQFont(const FontSpec& spec);

// Bold and italic of a bitmap face that has neither, which no renderer makes:
// bold draws every glyph twice, one pixel apart, and widens its advance by
// that pixel; italic shears the line, each pixel row moved right by half its
// height above the bottom of the line. The text is one pixel (bold) or half a
// line (italic) wider than its advances, as the last glyph reaches further.
class BitmapText {
public:
    explicit BitmapText(const QFont& font);
    // True when the font asks for a style that its face lacks and that is
    // made here; false when the toolkit draws it as it is.
    bool Synthetic() const { return bold_ || italic_; }
    int Width(const QString& text) const;
    // The text in one line, at the top of rect, aligned across it as
    // alignment says (left or centred).
    void Draw(QPainter& painter, const QRect& rect, Qt::Alignment alignment, const QColor& colour,
              const QString& text) const;

private:
    QFont plain_;  // the face's own style
    bool bold_ = false;
    bool italic_ = false;
    bool underline_ = false;
};
