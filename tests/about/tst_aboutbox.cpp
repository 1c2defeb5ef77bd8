// The About box: the rising credits, the keys on its focus proxy and which
// clicks close it.

#include "about/AboutMON.h"
#include "platform/qt/TestAccess.h"
#include "tests/support/UserInput.h"

#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <functional>
#include <vector>

namespace {

using Tops = std::vector<int>;
const Tops StartTops{126, 142, 174, 190, 222, 238};

// What a modal show left behind when the test had to end it itself.
constexpr int StillOpen = 99;

Tops CreditTops(TAboutBox& box)
{
    return {box.cr1.Top(), box.cr2.Top(), box.cr4.Top(), box.cr5.Top(), box.cr7.Top(), box.cr8.Top()};
}

void Tick(TAboutBox& box, int ticks)
{
    for (int i = 0; i < ticks; ++i)
        box.ClickTimer();
}

// Shows the box modally and runs action inside its event loop. When the box
// is still open afterwards, ends the show with StillOpen. Returns the
// result of the show.
int ShowModalAnd(TAboutBox& box, const std::function<void()>& action)
{
    QTimer run;
    run.setSingleShot(true);
    QObject::connect(&run, &QTimer::timeout, [&] {
        action();
        if (box.ModalResult() == 0)
            box.SetModalResult(StillOpen);
    });
    run.start(0);
    return box.ShowModal();
}

Control& ControlNamed(TAboutBox& box, const QString& name)
{
    Control* controls[] = {&box.Right, &box.Left, &box.Angel, &box.VARN, &box.Version, &box.MakerLabel,
                           &box.Copywrite, &box.OK, &box.Top, &box.Bottom, &box.Credits, &box.cr1,
                           &box.cr2, &box.cr4, &box.cr5, &box.cr7, &box.cr8, &box.OKtab};
    for (Control* control : controls)
        if (control->Name() == name.toStdString())
            return *control;
    qFatal("no control %s", qPrintable(name));
}

}  // namespace

class AboutBoxTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void layout_data();
    void layout();
    void creditsRise_data();
    void creditsRise();
    void reopeningStartsTheCreditsAgain_data();
    void reopeningStartsTheCreditsAgain();
    void timerRunsOnlyWhileShown();
    void keysOnTheFocusProxy_data();
    void keysOnTheFocusProxy();
    void clicks_data();
    void clicks();

private:
    std::unique_ptr<TAboutBox> box_;
};

void AboutBoxTest::init()
{
    box_ = std::make_unique<TAboutBox>();
}

void AboutBoxTest::cleanup()
{
    box_.reset();
}

void AboutBoxTest::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<bool>("inCredits");
    // The labels sized to their text are as wide as the bitmap face draws
    // it, bold as Windows makes it: Version as wide as its place, the title
    // (a text of this editor's own) and the notice their own widths.
    const struct {
        const char* name;
        QRect place;
        bool inCredits = false;
    } rows[] = {
        {"Right", {330, -21, 4, 218}},      {"Left", {0, 0, 4, 218}},           {"Angel", {234, 9, 89, 182}},
        {"VARN", {8, 8, 134, 13}},          {"Version", {8, 24, 207, 13}},       {"MakerLabel", {2, 176, 145, 13}},
        {"Copywrite", {8, 162, 65, 13}}, {"OK", {151, 164, 66, 22}},          {"Top", {0, 0, 340, 4}},
        {"Bottom", {0, 193, 340, 4}},       {"Credits", {8, 40, 217, 121}},      {"OKtab", {400, 88, 121, 21}},
        {"cr1", {0, 0, 217, 13}, true},     {"cr2", {0, 16, 217, 13}, true},
        {"cr4", {0, 48, 217, 13}, true},    {"cr5", {0, 64, 217, 13}, true},
        {"cr7", {0, 96, 217, 13}, true},    {"cr8", {0, 112, 217, 13}, true},
    };
    for (const auto& r : rows)
        QTest::newRow(r.name) << r.name << r.place << r.inCredits;
}

void AboutBoxTest::layout()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);
    QFETCH(bool, inCredits);
    QWidget* widget = WidgetOf(*box_)->findChild<QWidget*>(name);
    QVERIFY(widget);
    QCOMPARE(widget->geometry(), place);
    QCOMPARE(widget->parentWidget(), inCredits ? WidgetOf(box_->Credits) : WidgetOf(*box_));
    QCOMPARE(WidgetOf(*box_)->size(), QSize(334, 197));
}

void AboutBoxTest::creditsRise_data()
{
    QTest::addColumn<int>("ticks");
    QTest::addColumn<Tops>("tops");
    QTest::newRow("on show") << 0 << StartTops;
    QTest::newRow("one tick") << 1 << Tops{125, 141, 173, 189, 221, 237};
    QTest::newRow("Programmer reaches the viewport") << 6 << Tops{120, 136, 168, 184, 216, 232};
    QTest::newRow("last tick before the restart") << 253 << Tops{-127, -111, -79, -63, -31, -15};
    QTest::newRow("restart") << 254 << StartTops;
    QTest::newRow("first tick of the second cycle") << 255 << Tops{125, 141, 173, 189, 221, 237};
    QTest::newRow("two cycles") << 2 * 254 << StartTops;
}

void AboutBoxTest::creditsRise()
{
    QFETCH(int, ticks);
    QFETCH(Tops, tops);
    Tops seen;
    ShowModalAnd(*box_, [&] {
        Tick(*box_, ticks);
        seen = CreditTops(*box_);
    });
    QCOMPARE(seen, tops);
}

void AboutBoxTest::reopeningStartsTheCreditsAgain_data()
{
    QTest::addColumn<int>("ticks");
    QTest::newRow("closed at once") << 0;
    QTest::newRow("closed with Programmer in view") << 40;
    QTest::newRow("closed just before the restart") << 253;
    QTest::newRow("closed in the second cycle") << 300;
}

void AboutBoxTest::reopeningStartsTheCreditsAgain()
{
    QFETCH(int, ticks);
    QCOMPARE(ShowModalAnd(*box_, [&] { Tick(*box_, ticks); box_->OKClick(); }), 1);
    Tick(*box_, 17);  // wherever the credits stood when the box was hidden
    Tops seen;
    ShowModalAnd(*box_, [&] { seen = CreditTops(*box_); });
    QCOMPARE(seen, StartTops);
}

// The credits move by themselves while the box is up, and the timer rests
// while nobody can see them: before the first show and after each close.
void AboutBoxTest::timerRunsOnlyWhileShown()
{
    QVERIFY(!box_->Visible());
    QVERIFY(!box_->Click.Enabled());
    bool runningWhileShown = false;
    bool moved = false;
    ShowModalAnd(*box_, [&] {
        runningWhileShown = box_->Click.Enabled();
        const int before = box_->cr1.Top();
        moved = QTest::qWaitFor([&] { return box_->cr1.Top() <= before - 2; }, 5000);
        box_->OKClick();
    });
    QVERIFY(runningWhileShown);
    QVERIFY(moved);
    QVERIFY(!box_->Visible());
    QVERIFY(!box_->Click.Enabled());
    const int hiddenAt = box_->cr1.Top();
    QTest::qWait(350);
    QCOMPARE(box_->cr1.Top(), hiddenAt);
}

void AboutBoxTest::keysOnTheFocusProxy_data()
{
    QTest::addColumn<int>("key");      // pressed when not 0
    QTest::addColumn<QString>("text"); // typed otherwise
    QTest::addColumn<bool>("closes");
    QTest::newRow("Enter") << int(Qt::Key_Return) << "" << true;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << "" << true;
    QTest::newRow("Esc") << int(Qt::Key_Escape) << "" << false;
    QTest::newRow("Space") << int(Qt::Key_Space) << "" << false;
    QTest::newRow("letter") << 0 << "o" << false;
    QTest::newRow("capital") << 0 << "K" << false;
    QTest::newRow("digit") << 0 << "1" << false;
}

void AboutBoxTest::keysOnTheFocusProxy()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(bool, closes);
    bool proxyFocused = false;
    std::string proxyText = "unread";
    const int result = ShowModalAnd(*box_, [&] {
        proxyFocused = box_->ActiveControl() == &box_->OKtab && box_->OKtab.Focused();
        if (key != 0)
            PressKey(box_->OKtab, Qt::Key(key));
        else
            TypeText(box_->OKtab, text);
        proxyText = box_->OKtab.Text();
    });
    QVERIFY(proxyFocused);
    QCOMPARE(proxyText, std::string());
    QCOMPARE(result, closes ? 1 : StillOpen);
}

void AboutBoxTest::clicks_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("closes");
    for (const char* still : {"Angel", "VARN", "Version", "MakerLabel", "Copywrite", "Left", "Top", "Right",
                              "Bottom", "Credits", "cr1", "cr2"})
        QTest::newRow(still) << still << false;
    QTest::newRow("OK") << "OK" << true;
}

void AboutBoxTest::clicks()
{
    QFETCH(QString, control);
    QFETCH(bool, closes);
    const int result = ShowModalAnd(*box_, [&] {
        Tick(*box_, 60);  // "Programmer" and its name now stand in the viewport
        ClickControl(ControlNamed(*box_, control));
    });
    QCOMPARE(result, closes ? 1 : StillOpen);
}

QTEST_MAIN(AboutBoxTest)
#include "tst_aboutbox.moc"
