// Labels, pictures, lines and panels: what they show and which clicks they
// take.

#include "platform/Edit.h"
#include "platform/Form.h"
#include "platform/Label.h"
#include "platform/LineShape.h"
#include "platform/Panel.h"
#include "platform/Picture.h"
#include "platform/qt/TestAccess.h"
#include "tests/support/UserInput.h"

#include <QImage>
#include <QLabel>
#include <QtTest>

namespace {

// ClNavy differs from FormColour, so one pixel is enough to tell the drawn line from the bare
// form.
constexpr TColour Navy = ClNavy;
// Red and blue are both non-zero here, so a form pixel showing through the flat edit also fails
// that test's check for zero red and zero blue.
constexpr TColour FormColour = RGBColour(10, 20, 30);

// QImage::pixelColor returns a QColor, so the expected TColour is taken apart by channel. The
// result is opaque, as are the pixels of a Format_RGB32 image, and the two compare equal.
QColor Qcolour(TColour c)
{
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

// Draws the form and its child widgets into an image of the form's own size, so pixel (x, y) is
// the form's point (x, y). The image is a snapshot: after a change to a control it must be
// rendered again.
QImage Render(Form& form)
{
    QImage image(WidgetOf(form)->size(), QImage::Format_RGB32);
    WidgetOf(form)->render(&image);
    return image;
}

} // namespace

class TestControls : public QObject {
    Q_OBJECT

private slots:
    void labelShowsAmpersands_data();
    void labelShowsAmpersands();
    void labelSizes_data();
    void labelSizes();
    void clicks_data();
    void clicks();
    void flatEditShowsItsColours();
    void lineShowsAndHides();
    void panelClipsItsLabels();
};

void TestControls::labelShowsAmpersands_data()
{
    QTest::addColumn<QByteArray>("caption");
    QTest::addColumn<QString>("shown");
    // A doubled ampersand shows as one, while a single one marks the mnemonic and disappears, even
    // at the end of the text where no letter follows it.
    QTest::newRow("doubled") << QByteArray("Version 1.02 for Windows 95 && NT 4") << "Version 1.02 for Windows 95 & NT 4";
    QTest::newRow("mnemonic") << QByteArray("&Name") << "Name";
    QTest::newRow("trailing") << QByteArray("a&") << "a";
    QTest::newRow("plain") << QByteArray("Level :") << "Level :";
    // A caption is a string of bytes, one per character: 0xE9 must reach Qt as U+00E9. Read as
    // UTF-8, the lone byte would be invalid.
    QTest::newRow("high byte") << QByteArray("caf\xE9") << QString("caf") + QChar(0xE9);
}

void TestControls::labelShowsAmpersands()
{
    QFETCH(QByteArray, caption);
    QFETCH(QString, shown);
    Form form("F");
    Label label(form, "L");
    label.SetCaption(caption.toStdString());
    // The stripped text belongs to the QLabel alone; Caption() must still return the bytes that
    // were set, ampersands included.
    QCOMPARE(qobject_cast<QLabel*>(WidgetOf(label))->text(), shown);
    QCOMPARE(label.Caption(), caption.toStdString());
}

void TestControls::labelSizes_data()
{
    QTest::addColumn<bool>("autoSize");
    QTest::newRow("sized to its text") << true;
    QTest::newRow("fixed size") << false;
}

void TestControls::labelSizes()
{
    QFETCH(bool, autoSize);
    Form form("F");
    Label label(form, "L");
    label.SetAutoSize(autoSize);
    // The bounds come before the font and the caption, so an automatically sized label has to give
    // up 238 by 40 for the size of its text, yet keep its left and top at 8. A fixed one keeps all
    // four numbers.
    label.SetBounds(8, 8, 238, 40);
    label.SetFont({"MS Sans Serif", 11});
    label.SetCaption("Varnholt Monster Editor");
    // Measured with the font the widget really got, so the expected size holds whichever face the
    // system supplies for the name.
    const QFontMetrics metrics(WidgetOf(label)->font());
    const Bounds b = label.GetBounds();
    QCOMPARE(b.left, 8);
    QCOMPARE(b.top, 8);
    if (autoSize) {
        // One line of the text, leading included (13 pixels in an 11-pixel
        // bitmap face).
        const QSize line = metrics.size(Qt::TextSingleLine, "Varnholt Monster Editor");
        QCOMPARE(b.width, line.width());
        QCOMPARE(b.height, std::max(line.height(), metrics.height()));
    } else {
        QCOMPARE(b, (Bounds{8, 8, 238, 40}));
    }
}

void TestControls::clicks_data()
{
    QTest::addColumn<bool>("picture");
    QTest::addColumn<bool>("releaseInside");
    QTest::addColumn<int>("clicks");
    QTest::newRow("picture") << true << true << 1;
    QTest::newRow("picture, released outside") << true << false << 0;
    QTest::newRow("label") << false << true << 1;
    QTest::newRow("label, released outside") << false << false << 0;
}

void TestControls::clicks()
{
    QFETCH(bool, picture);
    QFETCH(bool, releaseInside);
    QFETCH(int, clicks);
    Form form("F");
    form.SetClientSize(200, 200);
    Picture pic(form, "P");
    Label label(form, "L");
    // Keeps the label at 50 by 30 like the picture, so the same press and release points serve for
    // both controls.
    label.SetAutoSize(false);
    pic.SetBounds(10, 10, 50, 30);
    label.SetBounds(10, 100, 50, 30);
    int count = 0;
    pic.OnClick = [&] { ++count; };
    label.OnClick = [&] { ++count; };
    ShowAndExpose(form);
    // The cast gives both branches the common type Control&; without it the conditional operator
    // has no common type for a Picture and a Label.
    QWidget* w = WidgetOf(picture ? static_cast<Control&>(pic) : label);
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(5, 5));
    // Positions are relative to the widget, which is 50 by 30: (40, 20) lies inside it, (70, 20)
    // is 20 pixels past its right edge. The release goes to the pressed widget in both cases, so
    // the control itself must notice that the button came up outside.
    QTest::mouseRelease(w, Qt::LeftButton, {}, releaseInside ? QPoint(40, 20) : QPoint(70, 20));
    QCOMPARE(count, clicks);
    QVERIFY(!pic.TakesFocus());
    QVERIFY(!label.TakesFocus());
}

void TestControls::flatEditShowsItsColours()
{
    Form form("F");
    form.SetClientSize(120, 30);
    form.SetColour(FormColour);
    Edit edit(form, "Field");
    edit.SetBounds(5, 5, 100, 18);
    // Without a border the edit's own colour must reach its outermost pixels: 100 by 18 at (5, 5)
    // ends at (104, 22), and (4, 5) is already the form.
    edit.SetBorder(false);
    edit.SetColour(ClBlack);
    edit.SetFontColour(ClGreen);
    edit.SetFont({"System", 11, false, false, false, true});
    edit.SetText("MMMMMMMM");
    Edit elsewhere(form, "Elsewhere");  // holds the focus, and with it the caret
    elsewhere.SetBounds(110, 0, 10, 10);
    elsewhere.SetFocus();
    ShowAndExpose(form);
    const QImage image = Render(form);
    QCOMPARE(image.pixelColor(5, 5), Qcolour(ClBlack));
    QCOMPARE(image.pixelColor(104, 22), Qcolour(ClBlack));
    QCOMPARE(image.pixelColor(4, 5), Qcolour(FormColour));
    int green = 0;
    for (int x = 5; x < 105; ++x) {
        for (int y = 5; y < 23; ++y) {
            const QColor c = image.pixelColor(x, y);
            // Green text on black, smoothed edges included, has only a green part. Any red or blue
            // would come from a frame, a selection or the form's colour.
            QVERIFY2(c.red() == 0 && c.blue() == 0, qPrintable(QString("%1,%2: %3").arg(x).arg(y).arg(c.name())));
            green += c.green() > 64;
        }
    }
    // An entirely black field would pass the loop above; the count of clearly green pixels proves
    // that the text was drawn.
    QVERIFY(green > 20);
}

void TestControls::lineShowsAndHides()
{
    Form form("F");
    form.SetClientSize(100, 20);
    form.SetColour(FormColour);
    LineShape line(form, "Line");
    // One pixel high and 50 wide from x = 10: the line covers x 10 to 59 of row 5, so (60, 5) and
    // (10, 6) are the first pixels beyond it.
    line.SetBounds(10, 5, 50, 1);
    line.SetPenColour(Navy);
    ShowAndExpose(form);
    QImage image = Render(form);
    QCOMPARE(image.pixelColor(10, 5), Qcolour(Navy));
    QCOMPARE(image.pixelColor(59, 5), Qcolour(Navy));
    QCOMPARE(image.pixelColor(60, 5), Qcolour(FormColour));
    QCOMPARE(image.pixelColor(10, 6), Qcolour(FormColour));
    line.SetVisible(false);
    QVERIFY(!line.Visible());
    image = Render(form);
    QCOMPARE(image.pixelColor(10, 5), Qcolour(FormColour));
}

// The panel covers rows 20 to 59 of the form. The upper label would reach rows 15 to 27 and the
// lower one 55 to 67, so each sticks out on one side and only its part within the panel may show.
void TestControls::panelClipsItsLabels()
{
    Form form("F");
    form.SetClientSize(100, 100);
    form.SetColour(FormColour);
    Panel panel(form, "Credits");
    panel.SetBounds(10, 20, 60, 40);
    panel.SetColour(ClBlack);
    Label above(form, "above", &panel);
    Label below(form, "below", &panel);
    for (Label* l : {&above, &below}) {
        l->SetAutoSize(false);
        l->SetColour(ClBlue);
        // With no text, every visible pixel of a label is its plain background, so the sampled
        // points cannot hit a letter.
        l->SetCaption("");
    }
    above.SetBounds(0, -5, 60, 13);   // rows -5..7 of the panel
    below.SetBounds(0, 35, 60, 13);   // rows 35..47
    ShowAndExpose(form);
    const QImage image = Render(form);
    QCOMPARE(image.pixelColor(15, 20), Qcolour(ClBlue));      // panel row 0
    QCOMPARE(image.pixelColor(15, 19), Qcolour(FormColour));  // above the panel
    QCOMPARE(image.pixelColor(15, 30), Qcolour(ClBlack));     // panel between them
    QCOMPARE(image.pixelColor(15, 59), Qcolour(ClBlue));      // panel's last row
    QCOMPARE(image.pixelColor(15, 60), Qcolour(FormColour));  // below the panel
    // Clipping affects only the drawing: the label still reports the negative position it was
    // given.
    QCOMPARE(above.Top(), -5);
}

QTEST_MAIN(TestControls)
#include "tst_controls.moc"
