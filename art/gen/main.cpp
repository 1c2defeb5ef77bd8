// artgen: paints every picture of the program into a directory, at 1x as
// "name.png" and at 2x as "name@2x.png", and renders the application icon
// from its SVG source.
//
//   artgen <output directory> <icon.svg>

#include "AboutArtPainter.h"
#include "BackgroundPainter.h"
#include "ButtonPainter.h"
#include "GuardianPainter.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

using Paint = std::function<QImage(double scale)>;

struct Sheet {
    const char* name;
    Paint paint;
};

std::vector<Sheet> sheets()
{
    using E = ButtonPainter::Emblem;
    auto button = [](int w, const char* caption, E emblem) {
        return [=](double s) { return ButtonPainter::Paint(w, 29, caption, emblem, s); };
    };
    return {
        {"background", BackgroundPainter::Paint},
        {"quitandsave", button(201, "Quit & Save", E::Rivets)},
        {"quit", button(201, "Quit without saving", E::Rivets)},
        {"previous", button(97, "Previous", E::ArrowLeft)},
        {"next", button(97, "Next", E::ArrowRight)},
        {"defaultmonster", button(187, "Restore Default", E::OneMonster)},
        {"alldefault", button(187, "Restore Default", E::ManyMonsters)},
        {"about-top", [](double s) { return AboutArtPainter::FrameBar(340, 4, s, 101); }},
        {"about-bottom", [](double s) { return AboutArtPainter::FrameBar(340, 4, s, 102); }},
        {"about-left", [](double s) { return AboutArtPainter::FrameBar(4, 218, s, 103); }},
        {"about-right", [](double s) { return AboutArtPainter::FrameBar(4, 218, s, 104); }},
        {"angel", GuardianPainter::Paint},
        {"ok", AboutArtPainter::OkPlaque},
    };
}

bool save(const QImage& image, const QString& path)
{
    if (image.save(path, "PNG"))
        return true;
    std::fprintf(stderr, "artgen: cannot write %s\n", qPrintable(path));
    return false;
}

QImage renderSvg(QSvgRenderer& svg, int size)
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
    for (const Sheet& sheet : sheets()) {
        ok = save(sheet.paint(1.0), out.filePath(QString(sheet.name) + ".png")) && ok;
        ok = save(sheet.paint(2.0), out.filePath(QString(sheet.name) + "@2x.png")) && ok;
    }

    QSvgRenderer svg(QString::fromLocal8Bit(argv[2]));
    if (!svg.isValid()) {
        std::fprintf(stderr, "artgen: cannot read %s\n", argv[2]);
        return 1;
    }
    ok = save(renderSvg(svg, 256), out.filePath("icon.png")) && ok;
    ok = save(renderSvg(svg, 48), out.filePath("monedit-48.png")) && ok;
    return ok ? 0 : 1;
}
