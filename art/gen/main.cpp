// artgen: paints every picture of the program into a directory, at 1x as
// raw pixels, "name.pixels", which the program shows without decoding, and
// at 2x as "name@2x.png", read only on high-density screens (and as
// "name@2x.pixels", which the Windows program carries); and renders the
// application icon from its SVG source, as raw pixels at the sizes the
// window system asks for ("icon-16.pixels" ...) and as PNGs for the desktop
// (48 pixels) and the Windows icon file (16, 32, 48 and 256 pixels,
// "monedit-16.png" ...).
//
//   artgen <output directory> <icon.svg>

#include "art/ArtPicture.h"
#include "art/gen/AboutArtPainter.h"
#include "art/gen/BackgroundPainter.h"
#include "art/gen/ButtonPainter.h"
#include "art/gen/GuardianPainter.h"

#include "platform/core/RawPixels.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <functional>
#include <vector>

namespace {

using Paint = std::function<QImage(double scale)>;

// Ties a picture's identity to the function that paints it; main calls that function once for each
// scale.
struct Sheet {
    ArtPicture picture;
    Paint paint;
};

std::vector<Sheet> Sheets()
{
    using E = ButtonPainter::Emblem;
    auto button = [](int w, const char* caption, E emblem) {
        return [=](double s) { return ButtonPainter::Paint(w, 29, caption, emblem, s); };
    };
    return {
        {ArtPicture::Background, BackgroundPainter::Paint},
        {ArtPicture::QuitandSave, button(201, "Quit & Save", E::Rivets)},
        {ArtPicture::Quit, button(201, "Quit without saving", E::Rivets)},
        {ArtPicture::Previous, button(97, "Previous", E::ArrowLeft)},
        {ArtPicture::Next, button(97, "Next", E::ArrowRight)},
        {ArtPicture::DefaultMonster, button(187, "Restore Default", E::OneMonster)},
        {ArtPicture::AllDefault, button(187, "Restore Default", E::ManyMonsters)},
        {ArtPicture::AboutTop, [](double s) { return AboutArtPainter::FrameBar(340, 4, s, 101); }},
        {ArtPicture::AboutBottom, [](double s) { return AboutArtPainter::FrameBar(340, 4, s, 102); }},
        {ArtPicture::AboutLeft, [](double s) { return AboutArtPainter::FrameBar(4, 218, s, 103); }},
        {ArtPicture::AboutRight, [](double s) { return AboutArtPainter::FrameBar(4, 218, s, 104); }},
        {ArtPicture::Angel, GuardianPainter::Paint},
        {ArtPicture::OK, AboutArtPainter::OkPlaque},
    };
}

bool Save(const QImage& image, const QString& path)
{
    if (image.save(path, "PNG"))
        return true;
    std::fprintf(stderr, "artgen: cannot write %s\n", qPrintable(path));
    return false;
}

// As the program keeps it in memory: opaque pictures without alpha.
bool SaveRaw(const QImage& painted, const QString& path)
{
    const QImage image = painted.convertToFormat(painted.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                           : QImage::Format_RGB32);
    RawPixelsHeader header {};
    std::copy(std::begin(RawPixelsMagic), std::end(RawPixelsMagic), header.magic);
    header.width = std::uint32_t(image.width());
    header.height = std::uint32_t(image.height());
    header.format = std::uint32_t(image.format());
    QFile file(path);
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(reinterpret_cast<const char*>(&header), sizeof header) == qint64(sizeof header);
    for (int y = 0; ok && y < image.height(); ++y)
        ok = file.write(reinterpret_cast<const char*>(image.constScanLine(y)), image.width() * 4) == image.width() * 4;
    ok = ok && file.flush();
    if (!ok)
        std::fprintf(stderr, "artgen: cannot write %s\n", qPrintable(path));
    return ok;
}

QImage RenderSvg(QSvgRenderer& svg, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    svg.render(&p);
    return image;
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: artgen <output directory> <icon.svg>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(out.path()))
        return 1;

    bool ok = true;
    for (const Sheet& sheet : Sheets()) {
        const std::string_view name = ArtPictureName(sheet.picture);
        const QString base = QString::fromUtf8(name.data(), qsizetype(name.size()));
        ok = SaveRaw(sheet.paint(1.0), out.filePath(base + ".pixels")) && ok;
        const QImage dense = sheet.paint(2.0);
        ok = Save(dense, out.filePath(base + "@2x.png")) && ok;
        ok = SaveRaw(dense, out.filePath(base + "@2x.pixels")) && ok;
    }

    QSvgRenderer svg(QString::fromLocal8Bit(argv[2]));
    if (!svg.isValid()) {
        std::fprintf(stderr, "artgen: cannot read %s\n", argv[2]);
        return 1;
    }
    for (int size : IconSizes)
        ok = SaveRaw(RenderSvg(svg, size), out.filePath(QString("icon-%1.pixels").arg(size))) && ok;
    // The desktop's 48-pixel icon, and the sizes of the Windows icon file.
    for (int size : {16, 32, 48, 256})
        ok = Save(RenderSvg(svg, size), out.filePath(QString("monedit-%1.png").arg(size))) && ok;
    return ok ? 0 : 1;
}
