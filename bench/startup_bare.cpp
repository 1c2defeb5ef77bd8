// The baseline of the start-up benchmark: a bare Qt program that shows one
// 620 x 428 picture (the editor's background) and ends at its first frame.
// With the argument "text" it also writes one line of text over the picture,
// which is what it takes to pay for the font set-up.

#include "FirstFrame.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>

#include <cstring>
#include <memory>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QLabel picture;
    picture.setPixmap(QPixmap(QStringLiteral(":/art/background.png")));
    picture.setFixedSize(620, 428);
    std::unique_ptr<QLabel> caption;
    if (argc > 1 && std::strcmp(argv[1], "text") == 0)
        caption = std::make_unique<QLabel>(QStringLiteral("Varnholt Monster Editor"), &picture);
    FirstFrame firstFrame({&picture});
    picture.show();
    return QApplication::exec();
}
