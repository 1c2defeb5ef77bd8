// The message boxes, the default error handler, the beep and the timers.

#include "platform/Application.h"
#include "platform/core/Errors.h"
#include "platform/Dialogs.h"
#include "platform/ErrorHandler.h"
#include "platform/Form.h"
#include "platform/Timer.h"
#include "tests/support/BeepCounter.h"
#include "tests/support/BoxAnswerer.h"

#include <QApplication>
#include <QMessageBox>
#include <QtTest>

#include <new>

// Opens real message boxes and a modal form and checks their contents and answers, along with
// error reporting, beeps and timers. The box calls do not return before the box is closed, so
// whatever closes it must be in place first: a BoxAnswerer, which performs one action and records
// the box, or a timer handler. Guarded runs a function and turns an exception from it into such a
// box. Timer ticks arrive only while an event loop runs, either that of the modal call or that of
// a Qt Test wait. Both enumerations are declared as meta types so that they can stand in the data
// tables.
Q_DECLARE_METATYPE(BoxAnswerer::Action)
Q_DECLARE_METATYPE(ModalAnswer)

using Buttons = std::vector<std::string>;

class TestDialogs : public QObject {
    Q_OBJECT

private slots:
    void confirmationAnswers_data();
    void confirmationAnswers();
    void warningAnswers_data();
    void warningAnswers();
    void errorHandlerShowsTheText_data();
    void errorHandlerShowsTheText();
    void beepGoesToTheHandler();
    void timersTickDuringModalLoops_data();
    void timersTickDuringModalLoops();
    void timerSwitchesOnAndOff();
};

void TestDialogs::confirmationAnswers_data()
{
    QTest::addColumn<BoxAnswerer::Action>("action");
    QTest::addColumn<ModalAnswer>("answer");
    QTest::newRow("enter") << BoxAnswerer::PressEnter << ModalAnswer::Yes;
    // Escape counts as No, but the window's close button gives None. Code that tests only for No
    // would therefore miss a closed box.
    QTest::newRow("escape") << BoxAnswerer::PressEscape << ModalAnswer::No;
    QTest::newRow("click yes") << BoxAnswerer::ClickYes << ModalAnswer::Yes;
    QTest::newRow("click no") << BoxAnswerer::ClickNo << ModalAnswer::No;
    QTest::newRow("close button") << BoxAnswerer::CloseButton << ModalAnswer::None;
}

void TestDialogs::confirmationAnswers()
{
    QFETCH(BoxAnswerer::Action, action);
    QFETCH(ModalAnswer, answer);
    // Has to exist before the question is asked, because the call below blocks until the box has
    // been answered.
    BoxAnswerer answerer(action);
    QCOMPARE(AskConfirmation("Are you sure you want to quit without saving?"), answer);
    QCOMPARE(answerer.Count(), 1);
    const BoxAnswerer::Box& box = answerer.Seen();
    QCOMPARE(box.caption, std::string("Confirm"));
    QCOMPARE(box.text, std::string("Are you sure you want to quit without saving?"));
    // The ampersands mark the shortcut letters, and the order of the buttons is compared too.
    QCOMPARE(box.buttons, (Buttons{"&Yes", "&No"}));
    // The default button is the one Enter presses, hence Yes in the first row.
    QCOMPARE(box.defaultButton, std::string("&Yes"));
    QVERIFY(box.icon == BoxAnswerer::Icon::Question);
}

void TestDialogs::warningAnswers_data()
{
    QTest::addColumn<BoxAnswerer::Action>("action");
    QTest::addColumn<ModalAnswer>("answer");
    QTest::newRow("enter") << BoxAnswerer::PressEnter << ModalAnswer::Ok;
    // With a single button, Escape gives the same answer as pressing it. Only closing the window
    // gives None.
    QTest::newRow("escape") << BoxAnswerer::PressEscape << ModalAnswer::Ok;
    QTest::newRow("click ok") << BoxAnswerer::ClickOk << ModalAnswer::Ok;
    QTest::newRow("close button") << BoxAnswerer::CloseButton << ModalAnswer::None;
}

void TestDialogs::warningAnswers()
{
    QFETCH(BoxAnswerer::Action, action);
    QFETCH(ModalAnswer, answer);
    BoxAnswerer answerer(action);
    const std::string text = "Could not find Vmobs.dat !!!  Initializing default Monsters.";
    QCOMPARE(ShowWarning(text), answer);
    const BoxAnswerer::Box& box = answerer.Seen();
    QCOMPARE(box.caption, std::string("Warning"));
    QCOMPARE(box.text, text);
    QCOMPARE(box.buttons, (Buttons{"OK"}));
    QVERIFY(box.icon == BoxAnswerer::Icon::Warning);
}

void TestDialogs::errorHandlerShowsTheText_data()
{
    // Selects the exception type to throw: 0 is EInOutError, 1 EConvertError, 3 std::bad_alloc,
    // and the remaining value 2 a plain std::runtime_error.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("text");
    // This text is not handed to the exception, which gets only the error code EACCES and has to
    // find the words itself.
    QTest::newRow("I/O error") << 0 << QByteArray("File access denied");
    QTest::newRow("conversion error") << 1 << QByteArray("'12a' is not a valid integer value");
    QTest::newRow("any standard error") << 2 << QByteArray("bad thing");
    // Bytes above 127 have to pass through the box's Unicode text and come back unchanged.
    QTest::newRow("high bytes") << 1 << QByteArray("'\xE9\x80' is not a valid integer value");
    // Not the C++ library's "std::bad_alloc".
    QTest::newRow("memory ran out") << 3 << QByteArray("Out of memory");
}

void TestDialogs::errorHandlerShowsTheText()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, text);
    BoxAnswerer answerer(BoxAnswerer::PressEnter);
    bool after = false;
    // The exception must end inside Guarded. If it came out, the checks below would not be
    // reached.
    Guarded([&] {
        if (kind == 0)
            throw EInOutError(EACCES);
        if (kind == 1)
            throw EConvertError(text.toStdString());
        if (kind == 3)
            throw std::bad_alloc();
        throw std::runtime_error(text.toStdString());
        after = true;
    });
    QVERIFY(!after);
    QCOMPARE(answerer.Count(), 1);
    const BoxAnswerer::Box& box = answerer.Seen();
    QCOMPARE(box.caption, Application::Title());
    // Without a title of its own, the application goes by the name of the test program.
    QCOMPARE(box.caption, std::string("tst_dialogs"));
    QCOMPARE(box.text, text.toStdString());
    QCOMPARE(box.buttons, (Buttons{"OK"}));
    QVERIFY(box.icon == BoxAnswerer::Icon::Critical);
}

void TestDialogs::beepGoesToTheHandler()
{
    // Made before the first beep, since it can count only those that come while it exists.
    BeepCounter beeps;
    MessageBeep();
    MessageBeep();
    QCOMPARE(beeps.Count(), 2);
}

void TestDialogs::timersTickDuringModalLoops_data()
{
    QTest::addColumn<bool>("messageBox");
    QTest::newRow("modal form") << false;
    QTest::newRow("message box") << true;
}

void TestDialogs::timersTickDuringModalLoops()
{
    QFETCH(bool, messageBox);
    Form modal("Modal");
    modal.SetClientSize(100, 50);
    modal.SetBorder(FormBorder::None);
    Timer timer;
    timer.SetInterval(10);
    int ticks = 0;
    timer.OnTimer = [&] {
        // The box or form stays open until the fifth tick. That tick can come only if the timer
        // keeps running inside the modal loop.
        if (++ticks != 5)
            return;
        // Closing the active window acts like its close button, which is why the question below
        // returns None.
        if (messageBox)
            QApplication::activeModalWidget()->close();
        else
            modal.SetModalResult(1);
    };
    if (messageBox)
        QCOMPARE(AskConfirmation("Ticking?"), ModalAnswer::None);
    else
        QCOMPARE(modal.ShowModal(), 1);
    // The loop ends with the tick that closed the window, so no sixth tick may follow.
    QCOMPARE(ticks, 5);
}

void TestDialogs::timerSwitchesOnAndOff()
{
    Timer timer;
    // A new timer is switched on without any call to SetEnabled.
    QVERIFY(timer.Enabled());
    timer.SetInterval(5);
    int ticks = 0;
    timer.OnTimer = [&] { ++ticks; };
    // Runs the event loop while it waits. A second tick shows that the timer repeats and does not
    // fire just once.
    QTRY_VERIFY(ticks >= 2);
    timer.SetEnabled(false);
    // No events are processed between switching off and this line, so the count is final if the
    // timer really stopped.
    const int stopped = ticks;
    // Waits 30 milliseconds with events running, so a tick from a timer still active would be
    // delivered and counted.
    QTest::qWait(30);
    QCOMPARE(ticks, stopped);
    timer.SetEnabled(true);
    QTRY_VERIFY(ticks > stopped);
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
