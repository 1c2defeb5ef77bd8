// The baseline of the start-up benchmark: a bare Qt program that shows one
// 620 x 428 picture (the editor's background) and ends at its first frame.

#include "FirstFrame.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QLabel picture;
    picture.setPixmap(QPixmap(QStringLiteral(":/art/background.png")));
    picture.setFixedSize(620, 428);
    FirstFrame firstFrame({&picture});
    picture.show();
    return QApplication::exec();
}
