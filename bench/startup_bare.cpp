// The baseline of the start-up benchmark: a bare Qt program that shows one
// 620 x 428 picture, made in memory (nothing decoded), with one line of text
// over it, and ends at its first frame. It holds none of the editor's own
// costs: no files, no pictures to read, no guard, no second window.

#include "bench/FirstFrame.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QImage image(620, 428, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = qRgb(x % 256, y % 256, (x ^ y) % 256);
    }
    QLabel picture;
    picture.setObjectName(QStringLiteral("bare"));
    picture.setPixmap(QPixmap::fromImage(std::move(image)));
    picture.setFixedSize(620, 428);
    QLabel caption(QStringLiteral("Varnholt Monster Editor"), &picture);
    FirstFrame firstFrame({"bare"});
    picture.show();
    return QApplication::exec();
}
