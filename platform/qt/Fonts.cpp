#include "platform/qt/Fonts.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <array>

namespace {

enum class Pitch { Any, Fixed, Variable };

struct Substitute {
    const char* face;
    Pitch pitch;
    // A font file of Wine's that carries the face itself, or null.
    const char* bundledFile;
    // Installed faces to try in turn when the bundled one is missing.
    std::array<const char*, 2> installed;
    // Width of the installed face in percent, so that texts keep the widths of
    // the face they stand in for.
    int stretch;
};

constexpr Substitute Substitutes[] = {
    {"MS Sans Serif", Pitch::Any, "ms_sans_serif.ttf", {"Liberation Sans", "DejaVu Sans"}, 93},
    {"System", Pitch::Fixed, nullptr, {"Liberation Mono", "DejaVu Sans Mono"}, 100},
    {"System", Pitch::Variable, "system.ttf", {"DejaVu Sans", "Liberation Sans"}, 100},
    {"Times New Roman", Pitch::Any, nullptr, {"Liberation Serif", "DejaVu Serif"}, 100},
};

constexpr const char* BundledFontDir = "/usr/share/wine/fonts/";

// The faces whose bundled file loaded, read once.
const QStringList& BundledFaces()
{
    static const QStringList faces = [] {
        QStringList loaded;
        for (const Substitute& s : Substitutes) {
            if (!s.bundledFile)
                continue;
            const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(BundledFontDir) + QLatin1String(s.bundledFile));
            if (id >= 0)
                loaded += QFontDatabase::applicationFontFamilies(id);
        }
        return loaded;
    }();
    return faces;
}

// Wine's clones carry bitmaps of a few sizes only: on a screen that scales,
// the glyphs would keep their one-to-one size while the layout grows around
// them. They are used only where nothing scales, on every screen.
bool DrawsAtNativeSize()
{
    return qGuiApp && qGuiApp->devicePixelRatio() == 1.0;
}

bool Installed(const QString& family)
{
    return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

const Substitute* SubstituteFor(const QString& face, bool fixedPitch)
{
    for (const Substitute& s : Substitutes) {
        const bool pitchFits = s.pitch == Pitch::Any || (s.pitch == Pitch::Fixed) == fixedPitch;
        if (pitchFits && face.compare(QLatin1String(s.face), Qt::CaseInsensitive) == 0)
            return &s;
    }
    return nullptr;
}

// Points font at the face that stands in for the one the form names. A face
// that has no fixed-pitch form (MS Sans Serif) stays proportional, as the forms
// were laid out with it.
void ChooseFamily(QFont& font, const FontSpec& spec)
{
    const QString face = spec.family.empty() ? QStringLiteral("MS Sans Serif") : QString::fromStdString(spec.family);
    const Substitute* s = SubstituteFor(face, spec.fixedPitch);
    if (spec.fixedPitch && (!s || s->pitch == Pitch::Fixed)) {
        font.setStyleHint(QFont::TypeWriter);
        font.setFixedPitch(true);
    }
    if (!s) {
        font.setFamily(face);
        return;
    }
    if (s->bundledFile && DrawsAtNativeSize() && BundledFaces().contains(face, Qt::CaseInsensitive)) {
        font.setFamily(face);
        return;
    }
    for (const char* family : s->installed) {
        if (Installed(QLatin1String(family))) {
            font.setFamily(QLatin1String(family));
            font.setStretch(s->stretch);
            return;
        }
    }
    font.setFamily(QLatin1String(s->installed.front()));
}

} // namespace

QFont ToQFont(const FontSpec& spec)
{
    QFont font;
    ChooseFamily(font, spec);
    font.setPixelSize(spec.pixelHeight > 0 ? spec.pixelHeight : 11);
    font.setBold(spec.bold);
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    return font;
}

BitmapText::BitmapText(const QFont& font) : plain_(font)
{
    // Wine's clones are bitmap faces of a single style.
    if (!BundledFaces().contains(font.family(), Qt::CaseInsensitive))
        return;
    bold_ = font.bold();
    italic_ = font.italic();
    underline_ = font.underline();
    plain_.setBold(false);
    plain_.setItalic(false);
    plain_.setUnderline(false);
}

int BitmapText::Width(const QString& text) const
{
    const QFontMetrics metrics(plain_);
    int width = metrics.horizontalAdvance(text);
    if (bold_ && !text.isEmpty())
        width += int(text.size()) + 1;
    if (italic_)
        width += (metrics.height() - 1) / 2;
    return width;
}

void BitmapText::Draw(QPainter& painter, const QRect& rect, Qt::Alignment alignment, const QColor& colour,
                      const QString& text) const
{
    const QFontMetrics metrics(plain_);
    const int width = Width(text);
    const int height = metrics.height();
    // The line is drawn upright into a picture of its own, sheared there, and
    // put in place.
    QImage line(std::max(width, 1), height, QImage::Format_ARGB32_Premultiplied);
    line.fill(Qt::transparent);
    {
        QPainter linePainter(&line);
        linePainter.setFont(plain_);
        linePainter.setPen(colour);
        int x = 0;
        for (const QChar c : text) {
            linePainter.drawText(x, metrics.ascent(), QString(c));
            if (bold_)
                linePainter.drawText(x + 1, metrics.ascent(), QString(c));
            x += metrics.horizontalAdvance(c) + (bold_ ? 1 : 0);
        }
        if (underline_) {
            const int y = metrics.ascent() + metrics.underlinePos();
            linePainter.fillRect(0, y, x + (bold_ ? 1 : 0), std::max(metrics.lineWidth(), 1), colour);
        }
    }
    if (italic_) {
        QImage sheared(line.size(), line.format());
        sheared.fill(Qt::transparent);
        for (int y = 0; y < height; ++y) {
            const int shift = (height - 1 - y) / 2;
            const auto* from = reinterpret_cast<const QRgb*>(line.constScanLine(y));
            auto* to = reinterpret_cast<QRgb*>(sheared.scanLine(y));
            for (int x = 0; x + shift < line.width(); ++x)
                to[x + shift] = from[x];
        }
        line = sheared;
    }
    const int left = alignment & Qt::AlignHCenter ? rect.left() + (rect.width() - width) / 2 : rect.left();
    painter.drawImage(left, rect.top(), line);
}
