// The form's own focus: moves started by handlers, Tab and Shift+Tab, clicks,
// errors and boxes inside the exit notification; showing and closing.

#include "platform/core/Errors.h"
#include "platform/Dialogs.h"
#include "platform/Edit.h"
#include "platform/Form.h"
#include "platform/Label.h"
#include "platform/Picture.h"
#include "platform/qt/TestAccess.h"
#include "tests/support/BoxAnswerer.h"
#include "tests/support/UserInput.h"

#include <QApplication>
#include <QtTest>

#include <memory>

namespace {

// A form with four edits A, B, C, D, a label and a picture; every focus
// notification is written to the log.
struct Fixture {
    // Declared before the controls and so destroyed after them: each control in owned is built on
    // this form and goes while the form still exists.
    Form form{"Focus"};
    std::vector<std::unique_ptr<Control>> owned;
    std::vector<std::string> log;

    Fixture()
    {
        form.SetClientSize(300, 200);
        int top = 0;
        for (const char* name : {"A", "B", "C", "D"}) {
            auto edit = std::make_unique<Edit>(form, name);
            edit->SetBounds(10, top += 25, 100, 20);
            edit->OnEnter = [this, name] { log.push_back(std::string(name) + " enter"); };
            edit->OnExit = [this, name] { log.push_back(std::string(name) + " exit"); };
            owned.push_back(std::move(edit));
        }
        owned.push_back(std::make_unique<Label>(form, "L"));
        owned.push_back(std::make_unique<Picture>(form, "P"));
        Get("P").SetBounds(150, 10, 50, 50);
    }
    Control& Get(const std::string& name)
    {
        for (auto& c : owned) {
            if (c->Name() == name)
                return *c;
        }
        throw std::logic_error("no control " + name);
    }
    Edit& EditNamed(const std::string& name) { return dynamic_cast<Edit&>(Get(name)); }
    std::string Active() const { return form.ActiveControl() ? form.ActiveControl()->Name() : ""; }
};

// The window states in which the form's focus has to move alike: no window on screen yet, the
// form's window active, and the form's window shown while another one is active.
enum class Window { NeverShown, Active, Inactive };

void Prepare(Fixture& f, Window window, std::unique_ptr<QWidget>& other)
{
    if (window == Window::NeverShown)
        return;
    ShowAndExpose(f.form);
    QTRY_COMPARE(QApplication::activeWindow(), WidgetOf(f.form));
    if (window == Window::Inactive) {
        other = std::make_unique<QWidget>();
        other->show();
        other->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), other.get());
    }
}

} // namespace

// Lets Window travel through the test table's columns and QFETCH. The macro has to stand at global
// scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Window)

class TestForm : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each
    // row, so the two names must change together.
    void moveFromHandlerRunsExitThenEnter_data();
    void moveFromHandlerRunsExitThenEnter();
    void boxInsideExitDoesNotStopTheMove_data();
    void boxInsideExitDoesNotStopTheMove();
    void tabWalksTheTabOrder_data();
    void tabWalksTheTabOrder();
    void clickOnEditMovesFocusThroughTheForm();
    void focusFromAnywhereMovesThroughTheForm_data();
    void focusFromAnywhereMovesThroughTheForm();
    void enteringAnEditSelectsItsText_data();
    void enteringAnEditSelectsItsText();
    void pictureClickLeavesTheFocus();
    void showRunsOnShowThenFocusesFirst();
    void closeAsksOnCloseQuery_data();
    void closeAsksOnCloseQuery();
    void formWhoseControlsGoNeverClosesUnasked();
    void showModalReturnsTheResult();
    void centredAtFirstShowAndBroughtBack();
    void keepsItsSizeWhenAskedToFillTheScreen_data();
    void keepsItsSizeWhenAskedToFillTheScreen();
};

void TestForm::moveFromHandlerRunsExitThenEnter_data()
{
    QTest::addColumn<Window>("window");
    QTest::newRow("never shown") << Window::NeverShown;
    QTest::newRow("active window") << Window::Active;
    QTest::newRow("inactive window") << Window::Inactive;
}

void TestForm::moveFromHandlerRunsExitThenEnter()
{
    QFETCH(Window, window);
    Fixture f;
    std::unique_ptr<QWidget> other;
    f.EditNamed("A").SetFocus();
    Prepare(f, window, other);
    f.log.clear();
    // Enter in A moves on to C, as the editor's fields do, and then
    // discards the key.
    f.EditNamed("A").OnKeyPress = [&](char& key) {
        if (key == 13) {
            f.EditNamed("C").SetFocus();
            f.log.push_back("moved");
            key = 0;
        }
    };
    PressKey(f.EditNamed("A"), Qt::Key_Return);
    QCOMPARE(f.log, (std::vector<std::string>{"A exit", "C enter", "moved"}));
    QCOMPARE(f.Active(), std::string("C"));
    QVERIFY(f.EditNamed("C").Focused());
    QVERIFY(!f.EditNamed("A").Focused());
    if (window != Window::NeverShown)
        QCOMPARE(WidgetOf(f.form)->focusWidget(), WidgetOf(f.EditNamed("C")));

    // A move to the control that has the focus runs nothing.
    f.log.clear();
    f.EditNamed("C").SetFocus();
    QVERIFY(f.log.empty());
}

void TestForm::boxInsideExitDoesNotStopTheMove_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<bool>("raise");  // an error, or a question box
    QTest::addColumn<int>("route");   // 0 SetFocus from a key handler, 1 Tab, 2 click,
                                      // 3 focus given by a screen reader
    QTest::newRow("error, active window") << Window::Active << true << 0;
    QTest::newRow("error, inactive window") << Window::Inactive << true << 0;
    QTest::newRow("question, active window") << Window::Active << false << 0;
    QTest::newRow("question, inactive window") << Window::Inactive << false << 0;
    QTest::newRow("error, never shown") << Window::NeverShown << true << 0;
    QTest::newRow("error, by Tab") << Window::Active << true << 1;
    QTest::newRow("error, by a click") << Window::Active << true << 2;
    QTest::newRow("question, by a click") << Window::Active << false << 2;
    // The box gives the focus back to A as it closes, inside the move: that
    // must not turn the move back.
    QTest::newRow("error, by a screen reader's focus") << Window::Active << true << 3;
    QTest::newRow("question, by a screen reader's focus") << Window::Active << false << 3;
}

void TestForm::boxInsideExitDoesNotStopTheMove()
{
    QFETCH(Window, window);
    QFETCH(bool, raise);
    QFETCH(int, route);
    Fixture f;
    std::unique_ptr<QWidget> other;
    f.EditNamed("A").SetFocus();
    Prepare(f, window, other);
    f.log.clear();
    f.EditNamed("A").OnExit = [&] {
        f.log.push_back("A exit");
        if (raise)
            throw EConvertError("'x' is not a valid integer value");
        AskConfirmation("Sure?");
        f.log.push_back("asked");
    };
    f.EditNamed("A").OnKeyPress = [&](char& key) {
        f.EditNamed("B").SetFocus();
        key = 0;
    };
    BoxAnswerer answer(BoxAnswerer::PressEnter);
    if (route == 0)
        PressKey(f.EditNamed("A"), Qt::Key_Return);
    else if (route == 1)
        PressKey(f.EditNamed("A"), Qt::Key_Tab);
    else if (route == 2)
        ClickControl(f.EditNamed("B"));
    else
        WidgetOf(f.EditNamed("B"))->setFocus(Qt::OtherFocusReason);
    f.log.push_back("moved");
    const std::vector<std::string> expected = raise
        ? std::vector<std::string>{"A exit", "B enter", "moved"}
        : std::vector<std::string>{"A exit", "asked", "B enter", "moved"};
    QCOMPARE(f.log, expected);
    QCOMPARE(f.Active(), std::string("B"));
    QCOMPARE(answer.Count(), 1);
    QCOMPARE(answer.Seen().text, std::string(raise ? "'x' is not a valid integer value" : "Sure?"));
    if (window != Window::NeverShown)
        QCOMPARE(WidgetOf(f.form)->focusWidget(), WidgetOf(f.EditNamed("B")));
    // Keys typed now reach the field that the focus went to.
    if (window == Window::Active) {
        QTRY_COMPARE(QApplication::activeWindow(), WidgetOf(f.form));
        QCOMPARE(QApplication::focusWidget(), WidgetOf(f.EditNamed("B")));
    }
}

void TestForm::tabWalksTheTabOrder_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<int>("presses");
    QTest::addColumn<QString>("reached");
    // Tab order: A, L (a label), B (hidden), P (a picture), C, D.
    QTest::newRow("tab passes label, hidden edit and picture") << "A" << false << 1 << "C";
    QTest::newRow("tab wraps at the end") << "D" << false << 1 << "A";
    QTest::newRow("shift+tab goes back") << "C" << true << 1 << "A";
    QTest::newRow("shift+tab wraps at the start") << "A" << true << 1 << "D";
    // Three presses lead from A to C, to D and round to A again, as L, B and P are passed over.
    QTest::newRow("a round trip") << "A" << false << 3 << "A";
}

void TestForm::tabWalksTheTabOrder()
{
    QFETCH(QString, start);
    QFETCH(bool, backwards);
    QFETCH(int, presses);
    QFETCH(QString, reached);
    Fixture f;
    f.form.SetTabOrder({&f.Get("A"), &f.Get("L"), &f.Get("B"), &f.Get("P"), &f.Get("C"), &f.Get("D")});
    f.Get("B").SetVisible(false);
    ShowAndExpose(f.form);
    f.Get(start.toStdString()).SetFocus();
    std::vector<char> keys;
    for (const char* name : {"A", "B", "C", "D"})
        f.EditNamed(name).OnKeyPress = [&](char& k) { keys.push_back(k); };
    f.log.clear();
    for (int i = 0; i < presses; ++i) {
        Control& from = *f.form.ActiveControl();
        const std::string left = from.Name();
        if (backwards)
            PressKey(from, Qt::Key_Backtab, Qt::ShiftModifier);
        else
            PressKey(from, Qt::Key_Tab);
        QCOMPARE(f.log.at(f.log.size() - 2), left + " exit");
        QCOMPARE(f.log.back(), f.Active() + " enter");
    }
    QCOMPARE(f.Active(), reached.toStdString());
    QVERIFY(keys.empty());  // Tab never reaches a key notification
}

void TestForm::clickOnEditMovesFocusThroughTheForm()
{
    Fixture f;
    ShowAndExpose(f.form);
    f.EditNamed("A").SetFocus();
    f.log.clear();
    ClickControl(f.EditNamed("D"));
    QCOMPARE(f.log, (std::vector<std::string>{"A exit", "D enter"}));
    QCOMPARE(f.Active(), std::string("D"));
}

// Focus that the toolkit gives a control, whatever the reason, is a move of
// the form's focus with its exit and enter steps, as Tab is; focus given to
// the control that has it runs nothing.
void TestForm::focusFromAnywhereMovesThroughTheForm_data()
{
    // The reasons are kept as int in the table and cast back to Qt::FocusReason where they are
    // used.
    QTest::addColumn<int>("reason");
    QTest::newRow("a screen reader (AT-SPI grabFocus)") << int(Qt::OtherFocusReason);
    QTest::newRow("the window manager's activation") << int(Qt::ActiveWindowFocusReason);
    QTest::newRow("a closing menu") << int(Qt::PopupFocusReason);
    QTest::newRow("a shortcut") << int(Qt::ShortcutFocusReason);
    QTest::newRow("the toolkit's tab") << int(Qt::TabFocusReason);
}

void TestForm::focusFromAnywhereMovesThroughTheForm()
{
    QFETCH(int, reason);
    Fixture f;
    ShowAndExpose(f.form);
    f.EditNamed("A").SetFocus();
    f.EditNamed("C").SetText("12345");
    f.log.clear();
    WidgetOf(f.EditNamed("C"))->setFocus(Qt::FocusReason(reason));
    QCOMPARE(f.log, (std::vector<std::string>{"A exit", "C enter"}));
    QCOMPARE(f.Active(), std::string("C"));
    QCOMPARE(f.EditNamed("C").SelLength(), 5);  // entered as by the keyboard
    // Tab goes on from there.
    PressKey(f.EditNamed("C"), Qt::Key_Tab);
    QCOMPARE(f.Active(), std::string("D"));
    f.log.clear();
    WidgetOf(f.EditNamed("D"))->setFocus(Qt::FocusReason(reason));
    QVERIFY(f.log.empty());
}

void TestForm::enteringAnEditSelectsItsText_data()
{
    QTest::addColumn<int>("route");  // 0 Tab, 1 SetFocus, 2 click
    QTest::addColumn<int>("selected");
    QTest::newRow("by Tab") << 0 << 5;
    QTest::newRow("by the program") << 1 << 5;
    // A click enters the edit too but leaves nothing selected, unlike the two routes above.
    QTest::newRow("by a click") << 2 << 0;
}

void TestForm::enteringAnEditSelectsItsText()
{
    QFETCH(int, route);
    QFETCH(int, selected);
    Fixture f;
    ShowAndExpose(f.form);
    f.EditNamed("A").SetFocus();
    f.EditNamed("B").SetText("12345");
    int inEnter = -1;
    f.EditNamed("B").OnEnter = [&] { inEnter = f.EditNamed("B").SelLength(); };
    if (route == 0)
        PressKey(f.EditNamed("A"), Qt::Key_Tab);
    else if (route == 1)
        f.EditNamed("B").SetFocus();
    else
        ClickControl(f.EditNamed("B"));
    QCOMPARE(f.Active(), std::string("B"));
    QCOMPARE(inEnter, selected);  // already selected when OnEnter runs
    QCOMPARE(f.EditNamed("B").SelLength(), selected);
}

void TestForm::pictureClickLeavesTheFocus()
{
    Fixture f;
    ShowAndExpose(f.form);
    f.EditNamed("B").SetFocus();
    int clicks = 0;
    dynamic_cast<Picture&>(f.Get("P")).OnClick = [&] { ++clicks; };
    f.log.clear();
    ClickControl(f.Get("P"));
    f.Get("P").SetFocus();
    QCOMPARE(clicks, 1);
    QVERIFY(f.log.empty());
    QCOMPARE(f.Active(), std::string("B"));
}

void TestForm::showRunsOnShowThenFocusesFirst()
{
    Fixture f;
    f.form.SetTabOrder({&f.Get("L"), &f.Get("C"), &f.Get("A")});
    f.form.OnShow = [&] { f.log.push_back(f.form.Visible() ? "show, visible" : "show, hidden"); };
    f.form.Show();
    QCOMPARE(f.log, (std::vector<std::string>{"show, visible", "C enter"}));
    f.form.Show();  // already visible: nothing runs again
    QCOMPARE(f.log.size(), std::size_t(2));
}

void TestForm::closeAsksOnCloseQuery_data()
{
    QTest::addColumn<bool>("titleBar");
    QTest::addColumn<bool>("allow");
    QTest::newRow("close, allowed") << false << true;
    QTest::newRow("close, refused") << false << false;
    QTest::newRow("title bar, allowed") << true << true;
    QTest::newRow("title bar, refused") << true << false;
}

void TestForm::closeAsksOnCloseQuery()
{
    QFETCH(bool, titleBar);
    QFETCH(bool, allow);
    Fixture f;
    ShowAndExpose(f.form);
    int asked = 0;
    f.form.OnCloseQuery = [&](bool& canClose) {
        ++asked;
        // The query arrives with canClose already true; a handler that leaves it alone lets the
        // form close, and only clearing it refuses.
        QVERIFY(canClose);
        canClose = allow;
    };
    if (titleBar)
        WidgetOf(f.form)->close();
    else
        f.form.Close();
    // Both ways of closing must ask once, not once for the form and again for its widget.
    QCOMPARE(asked, 1);
    QCOMPARE(f.form.Visible(), !allow);
}

// Once its controls begin to go, a form runs no handler, the close query
// included, and so it does not close either: never without asking.
void TestForm::formWhoseControlsGoNeverClosesUnasked()
{
    Fixture f;
    ShowAndExpose(f.form);
    int asked = 0;
    f.form.OnCloseQuery = [&](bool& canClose) {
        ++asked;
        canClose = false;
    };
    // Destroys the picture, the last control added. One control gone is enough to silence the
    // form's handlers.
    f.owned.pop_back();
    f.form.Close();
    WidgetOf(f.form)->close();
    QCOMPARE(asked, 0);
    QVERIFY(f.form.Visible());
}

void TestForm::showModalReturnsTheResult()
{
    Fixture f;
    f.form.OnShow = [&] {
        QTimer::singleShot(10, [&] { PressKey(f.EditNamed("A"), Qt::Key_Return); });
    };
    f.EditNamed("A").OnKeyPress = [&](char& key) {
        if (key == 13)
            f.form.SetModalResult(1);
    };
    QCOMPARE(f.form.ShowModal(), 1);
    QVERIFY(!f.form.Visible());
    QCOMPARE(f.Active(), std::string("A"));
}

void TestForm::centredAtFirstShowAndBroughtBack()
{
    Fixture f;
    ShowAndExpose(f.form);
    QWidget* w = WidgetOf(f.form);
    // Exactly: the window's frame (800 x 800 screen, 304 x 204 with the
    // offscreen platform's frame) at the screen's middle, not a pixel up
    // and left of it.
    const QRect screen = w->screen()->geometry();
    const QRect frame = w->frameGeometry();
    // The margins on both sides must be equal. On the 800 pixel screen a 304 pixel frame leaves
    // 496, so 248 on the left, and 799 - 551 = 248 on the right; downwards it is 298 and 298.
    QCOMPARE(frame.x() - screen.x(), screen.right() - frame.right());
    QCOMPARE(frame.y() - screen.y(), screen.bottom() - frame.bottom());
    // size() leaves the frame out, so this is the client size the fixture asked for.
    QCOMPARE(w->size(), QSize(300, 200));

    // The form must be minimised for certain before BringToFront is called, or the restoring would
    // prove nothing.
    w->showMinimized();
    QTRY_VERIFY(w->isMinimized());
    f.form.BringToFront();
    QTRY_VERIFY(!w->isMinimized());
    QVERIFY(f.form.Visible());
}

void TestForm::keepsItsSizeWhenAskedToFillTheScreen_data()
{
    QTest::addColumn<int>("state");
    QTest::newRow("maximised") << int(Qt::WindowMaximized);
    QTest::newRow("full screen") << int(Qt::WindowFullScreen);
    // The two states are flags and can be asked for together, so the form has to refuse the
    // combination as well.
    QTest::newRow("both") << int(Qt::WindowMaximized | Qt::WindowFullScreen);
}

// A decoration's maximise button or the compositor's full-screen key asks
// the window for a state it cannot keep: it leaves the state again once it
// has drawn a frame in it, at its one size.
void TestForm::keepsItsSizeWhenAskedToFillTheScreen()
{
    QFETCH(int, state);
    Fixture f;
    ShowAndExpose(f.form);
    QWidget* w = WidgetOf(f.form);
    const QRect before = w->geometry();
    w->setWindowState(Qt::WindowStates(state));
    QTRY_COMPARE(w->windowState(), Qt::WindowNoState);
    QTest::qWait(50);
    QCOMPARE(w->geometry(), before);
    QCOMPARE(w->windowState(), Qt::WindowNoState);
}

// Creates the QApplication and runs the slots. The moc file is included below the class because
// Q_OBJECT is used in a .cpp file.
QTEST_MAIN(TestForm)
#include "tst_form.moc"
