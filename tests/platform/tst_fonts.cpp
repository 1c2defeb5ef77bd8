// The faces the layouts name: each text fits the place its layout gives it.

#include "platform/qt/Fonts.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QtMath>
#include <QtTest>

#include <vector>

Q_DECLARE_METATYPE(FontSpec)

class TestFonts : public QObject {
    Q_OBJECT

private slots:
    void textsFitTheirPlaces_data();
    void textsFitTheirPlaces();
    void pitchFollowsTheFace_data();
    void pitchFollowsTheFace();
    void stylesShow_data();
    void stylesShow();
    void bitmapStylesAsWindowsMakesThem_data();
    void bitmapStylesAsWindowsMakesThem();
    void smallTextsGrowWithTheScale_data();
    void smallTextsGrowWithTheScale();
};

void TestFonts::textsFitTheirPlaces_data()
{
    QTest::addColumn<FontSpec>("spec");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");   // room up to the next control
    QTest::addColumn<int>("height");  // height of the control

    const FontSpec sansSerif{"MS Sans Serif", 11, false, false, false, true};
    const FontSpec caption{"Times New Roman", 19};
    const FontSpec field{"System", 11, false, false, false, true};
    QTest::newRow("record number caption") << sansSerif << "Monster Number :" << 89 - 4 << 13;
    QTest::newRow("level caption") << sansSerif << "Level :" << 89 - 56 << 13;
    QTest::newRow("widest field caption") << caption << "Death String" << 204 - 96 << 24;
    QTest::newRow("caption Experience") << caption << "Experience" << 204 - 96 << 24;
    QTest::newRow("number field") << field << "2147483646" << 394 << 18;
    QTest::newRow("About box title") << FontSpec{"MS Sans Serif", 11, true} << "Varnholt Monster Editor" << 238 << 13;
}

void TestFonts::textsFitTheirPlaces()
{
    QFETCH(FontSpec, spec);
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(int, height);

    const QFontMetrics metrics(ToQFont(spec));
    QVERIFY2(metrics.horizontalAdvance(text) <= width, qPrintable(QString::number(metrics.horizontalAdvance(text))));
    QVERIFY2(metrics.height() <= height, qPrintable(QString::number(metrics.height())));
}

void TestFonts::pitchFollowsTheFace_data()
{
    QTest::addColumn<FontSpec>("spec");
    QTest::addColumn<bool>("fixedPitch");

    QTest::newRow("System, fixed pitch") << FontSpec{"System", 11, false, false, false, true} << true;
    QTest::newRow("MS Sans Serif stays proportional") << FontSpec{"MS Sans Serif", 11, false, false, false, true} << false;
    QTest::newRow("Times New Roman") << FontSpec{"Times New Roman", 19} << false;
}

void TestFonts::pitchFollowsTheFace()
{
    QFETCH(FontSpec, spec);
    QFETCH(bool, fixedPitch);

    const QFontMetrics metrics(ToQFont(spec));
    QCOMPARE(metrics.horizontalAdvance("iiii") == metrics.horizontalAdvance("WWWW"), fixedPitch);
    QCOMPARE(QFontInfo(ToQFont(spec)).pixelSize() >= spec.pixelHeight, true);
}

namespace {

// How many pixels a text inks, and where: bold inks more, italic slants.
// Drawn as a label draws it.
QImage Rendered(const QFont& font, const QString& text)
{
    QImage image(200, 20, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter painter(&image);
    const BitmapText bitmap(font);
    if (bitmap.Synthetic()) {
        bitmap.Draw(painter, QRect(2, 4, 196, 16), Qt::AlignLeft, Qt::black, text);
        return image;
    }
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(2, 15, text);
    return image;
}

bool Inked(const QImage& image, int x, int y)
{
    return x >= 0 && x < image.width() && y >= 0 && y < image.height() && qGray(image.pixel(x, y)) < 128;
}

int InkOf(const QImage& image)
{
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += 255 - qGray(image.pixel(x, y));
    return ink;
}

} // namespace

void TestFonts::stylesShow_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<int>("pixelHeight");

    QTest::newRow("MS Sans Serif") << "MS Sans Serif" << 11;
    QTest::newRow("Times New Roman") << "Times New Roman" << 19;
}

void TestFonts::stylesShow()
{
    QFETCH(QString, face);
    QFETCH(int, pixelHeight);
    const QString text = QStringLiteral("Programmer");
    const FontSpec regular{face.toStdString(), pixelHeight};
    FontSpec bold = regular;
    bold.bold = true;
    FontSpec italic = regular;
    italic.italic = true;

    const QImage plain = Rendered(ToQFont(regular), text);
    QVERIFY(InkOf(Rendered(ToQFont(bold), text)) > InkOf(plain) * 11 / 10);
    QVERIFY(Rendered(ToQFont(italic), text) != plain);
}

// Where the screen does not scale, the bitmap face's bold is each glyph
// overstruck one pixel to the right, one pixel wider, and its italic the
// line sheared by half a pixel a row; elsewhere the outline face draws its
// own styles.
void TestFonts::bitmapStylesAsWindowsMakesThem_data()
{
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::newRow("bold") << true << false;
    QTest::newRow("italic") << false << true;
    QTest::newRow("bold italic") << true << true;
}

void TestFonts::bitmapStylesAsWindowsMakesThem()
{
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    const QFont styled = ToQFont({"MS Sans Serif", 11, bold, italic});
    const BitmapText text(styled);
    QCOMPARE(text.Synthetic(), qApp->devicePixelRatio() == 1.0);
    if (!text.Synthetic())
        return;

    const QFont plainFont = ToQFont({"MS Sans Serif", 11});
    const QFontMetrics metrics(plainFont);
    const QString word = QStringLiteral("Version 1.02");
    const int lineHeight = metrics.height();
    QCOMPARE(text.Width(word), metrics.horizontalAdvance(word) + (bold ? int(word.size()) + 1 : 0)
                                   + (italic ? (lineHeight - 1) / 2 : 0));

    const QImage plain = Rendered(plainFont, word);
    const QImage made = Rendered(styled, word);
    // The plain glyphs, each moved right by one pixel per glyph before it.
    std::vector<int> glyphStart;
    for (int x = 0, i = 0; i < word.size(); x += metrics.horizontalAdvance(word[i]), ++i)
        glyphStart.push_back(x);
    const int top = 4;
    for (int y = 0; y < plain.height(); ++y) {
        const int shift = italic && y >= top && y < top + lineHeight ? (lineHeight - 1 - (y - top)) / 2 : 0;
        for (int x = 0; x < plain.width(); ++x) {
            // The glyph this plain pixel belongs to.
            int glyph = 0;
            while (glyph + 1 < int(glyphStart.size()) && 2 + glyphStart[std::size_t(glyph + 1)] <= x)
                ++glyph;
            const int at = x + shift + (bold ? glyph : 0);
            if (Inked(plain, x, y))
                QVERIFY2(Inked(made, at, y) && (!bold || Inked(made, at + 1, y)),
                         qPrintable(QStringLiteral("plain pixel %1,%2").arg(x).arg(y)));
        }
    }
    const int plainInk = InkOf(plain);
    QVERIFY(bold ? InkOf(made) > plainInk * 3 / 2 : InkOf(made) == plainInk);
}

// The test runs at several scales (QT_SCALE_FACTOR, see CMakeLists.txt): at
// each, the small 11-pixel texts of both windows are drawn with glyphs as
// many device pixels high as the scale asks for. A bitmap face would keep its
// one-to-one glyphs inside a layout that grows around them.
void TestFonts::smallTextsGrowWithTheScale_data()
{
    QTest::addColumn<FontSpec>("spec");
    QTest::addColumn<QString>("text");

    QTest::newRow("Monster Number :") << FontSpec{"MS Sans Serif", 11, false, false, false, true} << "Monster Number :";
    QTest::newRow("Level :") << FontSpec{"MS Sans Serif", 11, false, false, false, true} << "Level :";
    QTest::newRow("Free to share.") << FontSpec{"MS Sans Serif", 11} << "Free to share.";
    QTest::newRow("About box title, bold") << FontSpec{"MS Sans Serif", 11, true} << "Varnholt Monster Editor";
}

void TestFonts::smallTextsGrowWithTheScale()
{
    QFETCH(FontSpec, spec);
    QFETCH(QString, text);

    QLabel label(text);
    label.setFont(ToQFont(spec));
    label.setStyleSheet("background: white; color: black");
    label.adjustSize();
    const QImage image = label.grab().toImage();
    const qreal scale = image.devicePixelRatio();
    QCOMPARE(scale, qApp->devicePixelRatio());

    // The rows that hold ink: from the tallest letter's top to the baseline
    // or a descender's foot.
    int top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    const int inked = bottom - top + 1;
    // A capital of an 11-pixel face is 8 pixels high at scale 1 (the bitmap
    // face draws 9 there, and still 9 at every other scale).
    const int wanted = qCeil(8 * scale);
    QVERIFY2(inked >= wanted, qPrintable(QStringLiteral("%1 device pixels high at scale %2, at least %3 wanted (%4)")
                                             .arg(inked).arg(scale).arg(wanted).arg(label.font().family())));
}

QTEST_MAIN(TestFonts)
#include "tst_fonts.moc"
