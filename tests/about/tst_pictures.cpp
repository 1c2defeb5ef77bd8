// The painted pictures: their sizes at 1x (raw pixels) and 2x (PNG), the
// colour legend and the field strips of the window background, and the dark
// ground under the window's captions.

#include "art/ArtPicture.h"
#include "art/BackgroundLayout.h"
#include "colourtext/ColourCodes.h"
#include "platform/qt/PictureFile.h"

#include <QImage>
#include <QRect>
#include <QResource>
#include <QtTest>

namespace {

// Both scales come back as RGB32, so every pixel reads as opaque and can be compared bit for bit
// with QColor::rgb() or qRgb(). Any scale other than 1 gets the 2x picture.
QImage Background(int scale)
{
    return ReadPicture(scale == 1 ? ":/art/background.pixels" : ":/art/background@2x.png")
        .convertToFormat(QImage::Format_RGB32);
}

// Scales the corner and the size, not the right and bottom edges, because QRect::right() is left +
// width - 1. The Name strip (204, 201, 394 x 18) at 2x becomes (408, 402, 788 x 36) with right
// edge 1195; doubling its 1x right edge, 597, would give 1194 and lose a column.
QRect Device(const QRect& logical, int scale)
{
    return QRect(logical.topLeft() * scale, logical.size() * scale);
}

// Averages qGray, 0 to 255, over r with both edges included. r is in device pixels, must lie
// inside the image and must not be empty, as the sum is divided by its area.
double MeanLightness(const QImage& image, const QRect& r)
{
    double sum = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            sum += qGray(image.pixel(x, y));
    return sum / (r.width() * r.height());
}

}  // namespace

// Qt Test pairs the slots by name: each slot with a _data partner runs once per row added there,
// and QFETCH finds the columns by their names and types. The last slot has no partner and runs
// once.
class PicturesTest : public QObject {
    Q_OBJECT
private slots:
    void sizes_data();
    void sizes();
    void legendEntryShowsItsColour_data();
    void legendEntryShowsItsColour();
    void stripLiesUnderField_data();
    void stripLiesUnderField();
    void captionGroundIsDark_data();
    void captionGroundIsDark();
    void iconSizes_data();
    void iconSizes();
    void rawPicturesAreUsedWhereTheyLie();
};

// Sizes are those at 1x; the test doubles them for the PNG.
void PicturesTest::sizes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::newRow("background") << "background" << QSize(620, 428);
    QTest::newRow("quitandsave") << "quitandsave" << QSize(201, 29);
    QTest::newRow("quit") << "quit" << QSize(201, 29);
    QTest::newRow("previous") << "previous" << QSize(97, 29);
    QTest::newRow("next") << "next" << QSize(97, 29);
    QTest::newRow("defaultmonster") << "defaultmonster" << QSize(187, 29);
    QTest::newRow("alldefault") << "alldefault" << QSize(187, 29);
    QTest::newRow("about-top") << "about-top" << QSize(340, 4);
    QTest::newRow("about-bottom") << "about-bottom" << QSize(340, 4);
    QTest::newRow("about-left") << "about-left" << QSize(4, 218);
    QTest::newRow("about-right") << "about-right" << QSize(4, 218);
    QTest::newRow("angel") << "angel" << QSize(89, 182);
    QTest::newRow("ok") << "ok" << QSize(66, 22);
}

void PicturesTest::sizes()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QCOMPARE(ReadPicture(":/art/" + name + ".pixels").size(), size);
    // A PNG that is missing or does not load gives a null image of size 0 x 0, so it fails here
    // too.
    QCOMPARE(QImage(":/art/" + name + "@2x.png").size(), size * 2);
}

void PicturesTest::legendEntryShowsItsColour_data()
{
    QTest::addColumn<int>("scale");
    QTest::addColumn<int>("index");
    QTest::addColumn<QColor>("colour");
    // The game's codes in the legend's reading order.
    const struct {
        char code;
        QColor colour;
    } codes[] = {
        {'1', QColor(0, 0, 128)},     {'2', QColor(0, 128, 0)},     {'3', QColor(0, 128, 128)},
        {'4', QColor(128, 0, 0)},     {'5', QColor(128, 0, 128)},   {'6', QColor(128, 128, 0)},
        {'7', QColor(192, 192, 192)}, {'8', QColor(128, 128, 128)}, {'9', QColor(0, 0, 255)},
        {'0', QColor(0, 255, 0)},     {'!', QColor(0, 255, 255)},   {'@', QColor(255, 0, 0)},
        {'#', QColor(255, 0, 255)},   {'$', QColor(255, 255, 0)},   {'%', QColor(255, 255, 255)},
    };
    for (int scale : {1, 2})
        for (int i = 0; i < LegendCount; ++i) {
            // Ties the expected colours to the order of ColourCodeTable before a row is added; a
            // mismatch leaves the function at once. The list above has fifteen entries, so a
            // larger LegendCount needs more of them.
            QCOMPARE(ColourCodeTable[std::size_t(i)].code, codes[i].code);
            QTest::addRow("`%c at %dx", codes[i].code, scale) << scale << i << codes[i].colour;
        }
}

void PicturesTest::legendEntryShowsItsColour()
{
    QFETCH(int, scale);
    QFETCH(int, index);
    QFETCH(QColor, colour);
    const ArtRect c = LegendCell(index);
    const QRect cell(c.left, c.top, c.width, c.height);
    // Top right, clear of the restore pictures at 416,126.
    QVERIFY(cell.left() >= 416 && cell.right() < 620 && cell.bottom() < 120);

    const QImage image = Background(scale);
    const QRect r = Device(cell, scale);
    // Only exact matches count, so blended edge pixels add nothing. The minimum grows with the
    // area: 20 pixels at 1x, 80 at 2x.
    int hits = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            hits += image.pixel(x, y) == colour.rgb();
    QVERIFY2(hits >= 20 * scale * scale, qPrintable(QString("%1 pixels of the colour").arg(hits)));
}

void PicturesTest::stripLiesUnderField_data()
{
    QTest::addColumn<int>("scale");
    QTest::addColumn<QRect>("field");
    const struct {
        const char* name;
        int top;
    } fields[] = {{"Name", 201},   {"Hit_Points", 225}, {"Exp_Points", 249}, {"Weapon", 273},
                  {"Strength", 297}, {"Gold", 321},     {"Death", 345}};
    // Tops are 24 apart and strips 18 high, which leaves six logical rows between neighbours for
    // their frames: Name ends at 218 and Hit_Points starts at 225.
    for (int scale : {1, 2})
        for (const auto& f : fields)
            QTest::addRow("%s at %dx", f.name, scale) << scale << QRect(204, f.top, 394, 18);
}

void PicturesTest::stripLiesUnderField()
{
    QFETCH(int, scale);
    QFETCH(QRect, field);
    const QImage image = Background(scale);
    const QRect inside = Device(field, scale);
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            QVERIFY2(image.pixel(x, y) == qRgb(0, 0, 0), qPrintable(QString("not black at %1,%2").arg(x).arg(y)));

    // The frame: the ring of device pixels just outside the field is lit.
    const QRect ring = inside.adjusted(-1, -1, 1, 1);
    // Takes the brightest channel rather than the grey value, so a dim coloured frame counts: (60,
    // 0, 0) passes although its qGray is only 20.
    auto framed = [&](int x, int y) {
        const QRgb p = image.pixel(x, y);
        return qMax(qRed(p), qMax(qGreen(p), qBlue(p))) >= 60;
    };
    // The ring is one device pixel wide at either scale. For Name it runs from 203 to 598 across
    // at 1x, and from 407 to 1196 at 2x.
    for (int x = ring.left(); x <= ring.right(); ++x)
        QVERIFY2(framed(x, ring.top()) && framed(x, ring.bottom()), qPrintable(QString("no frame at x %1").arg(x)));
    for (int y = ring.top(); y <= ring.bottom(); ++y)
        QVERIFY2(framed(ring.left(), y) && framed(ring.right(), y), qPrintable(QString("no frame at y %1").arg(y)));
}

void PicturesTest::captionGroundIsDark_data()
{
    QTest::addColumn<QRect>("area");
    QTest::newRow("Monster Number") << QRect(4, 8, 85, 13);
    QTest::newRow("monster number field") << QRect(89, 8, 21, 13);
    QTest::newRow("Level") << QRect(56, 24, 40, 13);
    const char* captions[] = {"Name", "Hit Points", "Experience", "Weapon", "Strength", "Gold", "Death String"};
    // Each area starts three rows above its field and ends on the field's last row, 218 for Name.
    // It stops at x 199, short of the strip at 204, whose black would pull the mean down.
    for (int row = 0; row < 7; ++row)
        QTest::newRow(captions[row]) << QRect(96, 198 + 24 * row, 104, 21);
}

// The caption red has a qGray of 157 * 11 / 32, about 53, so the limit of 40 stays below it. Being
// a mean, it lets single bright pixels through.
void PicturesTest::captionGroundIsDark()
{
    QFETCH(QRect, area);
    // Dark red (157, 0, 0) text needs a ground well below its own lightness.
    for (int scale : {1, 2})
        QVERIFY2(MeanLightness(Background(scale), Device(area, scale)) < 40, qPrintable(QString::number(scale)));
}

void PicturesTest::iconSizes_data()
{
    QTest::addColumn<int>("size");
    for (int size : IconSizes)
        QTest::addRow("%d", size) << size;
}

void PicturesTest::iconSizes()
{
    QFETCH(int, size);
    const QImage icon = ReadPicture(IconResourceOf(size));
    // Checked before the pixels are read, since a failure returns here and the reads below rely on
    // the icon being size x size.
    QCOMPARE(icon.size(), QSize(size, size));
    QVERIFY(icon.hasAlphaChannel());
    QVERIFY(qAlpha(icon.pixel(0, 0)) < 32);                 // the corner is clear
    QVERIFY(qAlpha(icon.pixel(size / 2, size / 2)) > 200);  // the middle is drawn
}

// Showing a 1x picture costs no copy of its pixels: the image reads them in
// the program's resources.
void PicturesTest::rawPicturesAreUsedWhereTheyLie()
{
    const QString path = ":/art/background.pixels";
    const QResource resource(path);
    QCOMPARE(resource.compressionAlgorithm(), QResource::NoCompression);
    const QImage image = ReadPicture(path);
    // Equal addresses prove that nothing was copied. constBits() matters: bits() would detach the
    // image and return a copy's address. The resource must be stored uncompressed, as data() would
    // otherwise point at packed bytes.
    QCOMPARE(image.constBits(), resource.data() + sizeof(RawPixelsHeader));
    QCOMPARE(image.format(), QImage::Format_RGB32);
}

// Runs without a GUI application, so the tests keep to QImage; a QPixmap would need one.
QTEST_GUILESS_MAIN(PicturesTest)
#include "tst_pictures.moc"
