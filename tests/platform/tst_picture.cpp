// A picture takes its @2x variant on a high-density screen. This test runs
// twice: at scale 1 and, as tst_picture_hidpi, with QT_SCALE_FACTOR=2.

#include "art/ArtData.h"
#include "platform/Form.h"
#include "platform/Picture.h"
#include "platform/qt/PictureFile.h"
#include "platform/qt/TestAccess.h"
#include "tests/support/ScratchDir.h"

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QtTest>

// Checks the choice between normal and double-density images by two routes: files written to a
// scratch directory and loaded directly, and built-in art shown through a picture control on a
// form. Both expect the same logical size at either scale.
class TestPicture : public QObject {
    Q_OBJECT

private slots:
    void takesTheVariantForTheScreen_data();
    void takesTheVariantForTheScreen();
    void showsTheArtsPicture();
};

void TestPicture::takesTheVariantForTheScreen_data()
{
    QTest::addColumn<bool>("withVariant");
    QTest::newRow("with a @2x variant") << true;
    QTest::newRow("without one") << false;
}

void TestPicture::takesTheVariantForTheScreen()
{
    QFETCH(bool, withVariant);
    const ScratchDir dir;
    QVERIFY(dir.IsValid());
    // The colours tell which file was loaded: red for the plain one, blue for the variant.
    QImage normal(4, 3, QImage::Format_RGB32);
    normal.fill(Qt::red);
    QVERIFY(normal.save(dir.Path("button.png")));
    if (withVariant) {
        QImage dense(8, 6, QImage::Format_RGB32);
        dense.fill(Qt::blue);
        QVERIFY(dense.save(dir.Path("button@2x.png")));
    }
    const QPixmap shown = LoadPicture(dir.Path("button.png"), qApp->devicePixelRatio());
    // Without this check, a scaled run that stayed at ratio 1 would expect red and pass without
    // trying the variant.
    if (qgetenv("QT_SCALE_FACTOR") == "2")
        QCOMPARE(qApp->devicePixelRatio(), 2.0);
    const bool dense = withVariant && qApp->devicePixelRatio() > 1.0;
    QCOMPARE(shown.toImage().pixelColor(0, 0), dense ? QColor(Qt::blue) : QColor(Qt::red));
    // The variant's 8 x 6 pixels at ratio 2 also come to 4 x 3.
    QCOMPARE(shown.deviceIndependentSize().toSize(), QSize(4, 3));
}

void TestPicture::showsTheArtsPicture()
{
    Form form("F");
    Picture picture(form, "P");
    picture.SetImage(ArtPixels(ArtPicture::OK));
    const QPixmap shown = qobject_cast<QLabel*>(WidgetOf(picture))->pixmap();
    QCOMPARE(shown.deviceIndependentSize().toSize(), QSize(66, 22));
    // A screen ratio of 1.5 still expects 2.0, so 132 x 44 pixels for 66 x 22.
    QCOMPARE(shown.devicePixelRatio(), qApp->devicePixelRatio() > 1.0 ? 2.0 : 1.0);
}

QTEST_MAIN(TestPicture)
#include "tst_picture.moc"
