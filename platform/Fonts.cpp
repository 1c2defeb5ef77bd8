/*
 * Turns a FontSpec into a QFont, swapping the face names that forms use for substitutes and
 * passing other names through unchanged.
 */
#include "platform/Fonts.h"

#include <QFontInfo>

namespace {

QString substituteFamily(const FontSpec& spec)
{
    const QString family = QString::fromStdString(spec.family);
    if (family == QLatin1String("Times New Roman"))
        return QStringLiteral("Liberation Serif");
    // Tested before the sans-serif case, so a fixed-pitch spec with an empty family or "MS Sans
    // Serif" still gets the monospaced face.
    if (family == QLatin1String("System") || spec.fixedPitch)
        return QStringLiteral("DejaVu Sans Mono");
    if (family == QLatin1String("MS Sans Serif") || family.isEmpty())
        return QStringLiteral("Liberation Sans");
    return family;
}

} // namespace

QFont ToQFont(const FontSpec& spec)
{
    QFont font(substituteFamily(spec));
    font.setPixelSize(spec.pixelHeight > 0 ? spec.pixelHeight : 11);
    font.setBold(spec.bold);
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    font.setFixedPitch(spec.fixedPitch);
    if (spec.fixedPitch)
        font.setStyleHint(QFont::TypeWriter);
    return font;
}
