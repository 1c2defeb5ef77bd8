// The one-line rich-text field: its six operations, the maximum length for
// typing and every paste route, Enter that never breaks the line, the key
// handler, the change notification and undo.

#include "platform/qt/TestAccess.h"
#include "tests/support/BoxAnswerer.h"

#include "platform/core/Errors.h"
#include "platform/Form.h"
#include "platform/RichEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QScrollBar>
#include <QTextEdit>
#include <QtTest>

#include <memory>
#include <string>
#include <vector>

namespace {

// Red sits in the lowest byte and blue in the third, so Navy is 0x00800000 and Maroon 0x00000080,
// the reverse of the usual RGB notation.
constexpr TColour Green = 0x00008000;
constexpr TColour Navy = 0x00800000;
constexpr TColour Maroon = 0x00000080;
constexpr TColour Teal = 0x00808000;

enum class PasteRoute { CtrlV, ShiftInsert, PasteSlot, Drop };

} // namespace

// QTest::addColumn and QFETCH need the enum as a known meta-type. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace and before the first use.
Q_DECLARE_METATYPE(PasteRoute)

class TestRichEdit : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void typingStopsAtMaxLength_data();
    void typingStopsAtMaxLength();
    void pasteStopsAtMaxLength_data();
    void pasteStopsAtMaxLength();
    void enterNeverBreaksTheLine_data();
    void enterNeverBreaksTheLine();
    void keyHandlerSeesBytes_data();
    void keyHandlerSeesBytes();
    void keyHandlerDiscardsAndReplaces_data();
    void keyHandlerDiscardsAndReplaces();
    void keyHandlerErrorDiscardsTheKey();

    void selectAllSelectsTheWholeText();
    void selStartEmptiesTheSelection();
    void selLengthKeepsTheStart_data();
    void selLengthKeepsTheStart();
    void colouringTheSelection();
    void colouringAnEmptySelectionSetsTheTypingColour();
    void line0IsTheFirstLineOnly();
    void setLine0TakesTheColoursItReplaces_data();
    void setLine0TakesTheColoursItReplaces();
    void setLine0OnAnEmptyLineTakesTheTypingColour();
    void setLine0KeepsFurtherLines();
    void everyByteSurvivesTheLine();

    void changeRunsOnlyOnARealChange();
    void changeHandlerMaySetTheTextAgain();
    void undoTakesBackTypingButNotTheProgram();

private:
    RichEdit& field() { return *field_; }
    // The cast is unchecked: it relies on WidgetOf giving a QTextEdit for a RichEdit.
    QTextEdit* widget() { return static_cast<QTextEdit*>(WidgetOf(*field_)); }
    void type(const QString& text) { QTest::keyClicks(widget(), text); }
    // Puts text on line 0 in one colour and the caret at position caret.
    void showText(const std::string& text, TColour colour = Green, int caret = 0);
    std::vector<TColour> colours();

    // The field is built on the form, so the form is declared first and destroyed last.
    std::unique_ptr<Form> form_;
    std::unique_ptr<RichEdit> field_;
};

// Qt Test calls this before each test function and again for each data row, so no text, limit or
// handler carries over from one row to the next.
void TestRichEdit::init()
{
    form_ = std::make_unique<Form>("Editor");
    field_ = std::make_unique<RichEdit>(*form_, "Name");
    field_->SetBounds(4, 4, 394, 18);
    field_->SetFont({"System", 11, false, false, false, true});
    form_->Show();
    field_->SetFocus();
}

void TestRichEdit::cleanup()
{
    // The field goes before the form it was built on. Emptying both here also matters for the next
    // init(), which assigns a new form first and would otherwise destroy the old one under a
    // living field.
    field_.reset();
    form_.reset();
}

// The caret is set last because SetSelStart also drops the selection that SelectAll made for the
// colouring. A test that wants a selection must therefore set its length after this call.
void TestRichEdit::showText(const std::string& text, TColour colour, int caret)
{
    field().SetLine0(text);
    field().SelectAll();
    field().SetSelColour(colour);
    field().SetSelStart(caret);
}

std::vector<TColour> TestRichEdit::colours()
{
    std::vector<TColour> result;
    for (int i = 0; i < int(field().Line0().size()); ++i)
        result.push_back(field().CharColour(i));
    return result;
}

void TestRichEdit::typingStopsAtMaxLength_data()
{
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");

    // Three of five places are taken, so "x" and "y" go in and "z" is dropped.
    QTest::newRow("fills up to the limit") << 5 << 3 << 0 << "xyz" << "abcxy";
    QTest::newRow("full field takes nothing") << 3 << 1 << 0 << "x" << "abc";
    // Typing "x" over the selected "b" frees one place and fills it again. The "y" then finds the
    // field full, which leaves "axc".
    QTest::newRow("typing over a selection") << 3 << 1 << 1 << "xy" << "axc";
    QTest::newRow("backspace still works when full") << 3 << 3 << 0 << "\b" << "ab";
    // A maximum of 0 means that there is no limit.
    QTest::newRow("no limit") << 0 << 3 << 0 << "defghij" << "abcdefghij";
}

void TestRichEdit::typingStopsAtMaxLength()
{
    QFETCH(int, maxLength);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QString, typed);
    QFETCH(QString, expected);

    field().SetMaxLength(maxLength);
    showText("abc", Green, selStart);
    field().SetSelLength(selLength);
    if (typed == "\b")
        QTest::keyClick(widget(), Qt::Key_Backspace);
    else
        type(typed);
    QCOMPARE(QString::fromStdString(field().Line0()), expected);
    QCOMPARE(widget()->verticalScrollBar()->value(), 0);
}

void TestRichEdit::pasteStopsAtMaxLength_data()
{
    QTest::addColumn<PasteRoute>("route");
    QTest::addColumn<QString>("clip");
    QTest::addColumn<std::string>("line0");  // Windows-1252
    QTest::addColumn<int>("lines");

    // Each route is crossed with the same six texts, which makes 24 rows, so a route that bypasses
    // the limit or the character filter shows up by name.
    const std::pair<const char*, PasteRoute> routes[] = {
        {"Ctrl+V", PasteRoute::CtrlV},
        {"Shift+Insert", PasteRoute::ShiftInsert},
        {"paste()", PasteRoute::PasteSlot},
        {"drop", PasteRoute::Drop},
    };
    for (const auto& route : routes) {
        // Starts a row with the route already filled in and returns it, so that each line below
        // adds just the remaining three columns.
        const auto row = [&](const char* what) -> QTestData& {
            return QTest::newRow(qPrintable(QString("%1: %2").arg(route.first, what))) << route.second;
        };
        // The field holds "abc" (at most 10 characters), the caret after "ab".
        row("cut at the limit") << "1234567890" << std::string("ab1234567c") << 1;
        row("fits whole") << "12" << std::string("ab12c") << 1;
        // The euro sign is byte 0x80 in Windows-1252, while the snowman has no byte there and is
        // left out. The expected literal is split because "\x802c" would be read as one long hex
        // escape.
        row("characters outside the code page dropped") << QString::fromUtf8("1€☃2") << std::string("ab1\x80" "2c") << 1;
        // The break splits the text at the caret into "ab1" and "2c".
        row("lines added, only line 0 counts") << "1\n2" << std::string("ab1") << 2;
        row("CR LF is one line break") << "1\r\n2" << std::string("ab1") << 2;
        // "abc" leaves room for seven characters, and "1\n2\n3\n4" is exactly seven with its three
        // breaks. That gives four lines; if breaks were free, all five digits would fit and there
        // would be five.
        row("line breaks count towards the limit") << "1\n2\n3\n4\n5" << std::string("ab1") << 4;
    }
}

void TestRichEdit::pasteStopsAtMaxLength()
{
    QFETCH(PasteRoute, route);
    QFETCH(QString, clip);
    QFETCH(std::string, line0);
    QFETCH(int, lines);

    field().SetMaxLength(10);
    showText("abc", Green, 2);
    QApplication::clipboard()->setText(clip);
    switch (route) {
    case PasteRoute::CtrlV: QTest::keyClick(widget(), Qt::Key_V, Qt::ControlModifier); break;
    case PasteRoute::ShiftInsert: QTest::keyClick(widget(), Qt::Key_Insert, Qt::ShiftModifier); break;
    case PasteRoute::PasteSlot: widget()->paste(); break;
    case PasteRoute::Drop: {
        QMimeData data;
        data.setText(clip);
        // cursorRect() is in viewport coordinates, which suits the events below: a QTextEdit
        // receives drags and drops on its viewport.
        const QPointF at = widget()->cursorRect().center();
        // A drop follows a drag enter, as it does in a real drag. Both events are delivered before
        // sendEvent returns, so the local QMimeData outlives them.
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget()->viewport(), &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget()->viewport(), &drop);
        break;
    }
    }
    QCOMPARE(field().LineCount(), lines);
    if (route != PasteRoute::Drop)  // a drop lands where the pointer is
        QCOMPARE(field().Line0(), line0);
    QVERIFY(widget()->toPlainText().size() <= 10);
    QVERIFY(!widget()->toPlainText().contains(QString::fromUtf8("☃")));
}

void TestRichEdit::enterNeverBreaksTheLine_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

    QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers();
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
    QTest::newRow("Shift+Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier);
    QTest::newRow("Shift+Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::KeypadModifier);
    QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier);
}

void TestRichEdit::enterNeverBreaksTheLine()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);

    std::vector<int> seen;
    // Because the handler leaves the key as it is, the line must stay whole through the field's
    // own doing and not through a discarded key.
    field().OnKeyPress = [&](char& k) { seen.push_back(k); };  // keeps the key
    showText("Hello", Green, 2);
    QTest::keyClick(widget(), Qt::Key(key), modifiers);
    QCOMPARE(seen, std::vector<int>{KeyEnter});
    QCOMPARE(field().Line0(), std::string("Hello"));
    QCOMPARE(field().LineCount(), 1);
    // A QTextEdit normally answers Shift+Return with a soft line separator inside the paragraph.
    // toPlainText() turns that into "\n" as well, so this comparison catches both kinds of break.
    QCOMPARE(widget()->toPlainText(), QString("Hello"));
}

void TestRichEdit::keyHandlerSeesBytes_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("byte");  // -1: the handler is not asked

    const Qt::KeyboardModifiers none;
    QTest::newRow("letter") << int(Qt::Key_A) << none << "a" << int('a');
    QTest::newRow("backtick") << int(Qt::Key_QuoteLeft) << none << "`" << int('`');
    QTest::newRow("euro sign is 0x80") << int(Qt::Key_unknown) << none << QString::fromUtf8("€") << 0x80;
    QTest::newRow("e acute is 0xE9") << int(Qt::Key_Eacute) << none << QString::fromUtf8("é") << 0xE9;
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << none << "\b" << int(KeyBackspace);
    QTest::newRow("Esc") << int(Qt::Key_Escape) << none << "\x1b" << int(KeyEscape);
    // The handler gets the control character and not the letter: "V" is 86, and 86 - 64 = 22.
    QTest::newRow("Ctrl+V") << int(Qt::Key_V) << Qt::KeyboardModifiers(Qt::ControlModifier) << "v" << 22;
    // Delete carries a text of its own, 0x7F, and still must not reach the handler.
    QTest::newRow("Delete") << int(Qt::Key_Delete) << none << "\x7f" << -1;
    QTest::newRow("arrow") << int(Qt::Key_Left) << none << "" << -1;
    QTest::newRow("Tab") << int(Qt::Key_Tab) << none << "\t" << -1;
    QTest::newRow("outside the code page") << int(Qt::Key_unknown) << none << QString::fromUtf8("☃") << -1;
}

void TestRichEdit::keyHandlerSeesBytes()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, text);
    QFETCH(int, byte);

    std::vector<int> seen;
    field().OnKeyPress = [&](char& k) {
        // Where char is signed, 0x80 would arrive as -128, so it is made unsigned before it is
        // compared with 128.
        seen.push_back(static_cast<unsigned char>(k));
        k = 0;
    };
    showText("abc", Green, 1);
    // The event is built by hand so that the row decides its text exactly, including characters
    // such as the euro sign that have no plain key here.
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget(), &press);
    QCOMPARE(seen, byte < 0 ? std::vector<int>{} : std::vector<int>{byte});
    // Setting the key to 0 discards it, so the text stays the same. Delete never gets to the
    // handler, cannot be discarded and may remove the "b" after the caret.
    if (key != Qt::Key_Delete)
        QCOMPARE(field().Line0(), std::string("abc"));
}

void TestRichEdit::keyHandlerDiscardsAndReplaces_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");

    // The handler discards "x" and turns "a" into "b".
    QTest::newRow("discarded") << "xyx" << "y";
    // The handler's "b" is what goes in; the new byte is not judged a second time.
    QTest::newRow("replaced") << "aa" << "bb";
    QTest::newRow("others pass") << "c`1" << "c`1";
}

void TestRichEdit::keyHandlerDiscardsAndReplaces()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);

    field().OnKeyPress = [](char& k) {
        if (k == 'x')
            k = 0;
        else if (k == 'a')
            k = 'b';
    };
    type(typed);
    QCOMPARE(QString::fromStdString(field().Line0()), expected);
}

void TestRichEdit::keyHandlerErrorDiscardsTheKey()
{
    field().OnKeyPress = [](char& k) {
        if (k == 'x')
            throw EConvertError("'x' is not a valid integer value");
    };
    // The answerer has to exist before typing starts, because the message box opens while type()
    // is still sending keys.
    BoxAnswerer answer(BoxAnswerer::ClickOk);
    type("axb");
    // Only the key whose handler threw is lost: "a" stays and "b" is still accepted after the box
    // has closed.
    QCOMPARE(field().Line0(), std::string("ab"));
    QCOMPARE(answer.Count(), 1);
    QCOMPARE(answer.Seen().text, std::string("'x' is not a valid integer value"));
}

void TestRichEdit::selectAllSelectsTheWholeText()
{
    showText("Hello", Green, 2);
    field().SelectAll();
    QCOMPARE(field().SelStart(), 0);
    QCOMPARE(field().SelLength(), 5);
}

void TestRichEdit::selStartEmptiesTheSelection()
{
    showText("Hello");
    field().SelectAll();
    field().SetSelStart(3);
    QCOMPARE(field().SelStart(), 3);
    QCOMPARE(field().SelLength(), 0);
    // Typing proves that the selection is really gone: the "_" lands between the two letters "l"
    // instead of replacing the whole text.
    type("_");
    QCOMPARE(field().Line0(), std::string("Hel_lo"));
}

void TestRichEdit::selLengthKeepsTheStart_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("expectedLength");

    QTest::newRow("inside") << 1 << 3 << 3;
    QTest::newRow("to the end") << 2 << 3 << 3;
    // From position 2 only 5 - 2 = 3 characters are left, so a length of 10 is cut to 3.
    QTest::newRow("past the end") << 2 << 10 << 3;
    QTest::newRow("empty") << 4 << 0 << 0;
    QTest::newRow("at the end") << 5 << 0 << 0;
}

void TestRichEdit::selLengthKeepsTheStart()
{
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(int, expectedLength);

    showText("Hello");
    field().SetSelStart(start);
    field().SetSelLength(length);
    QCOMPARE(field().SelStart(), start);
    QCOMPARE(field().SelLength(), expectedLength);
    // The length counts from the start of the selection, not from its end. After 1 to 4 is
    // selected, a new length of 1 must give 1 to 2; counting from the end would move the start to
    // 4.
    field().SetSelLength(1);  // again from the same start
    QCOMPARE(field().SelStart(), start);
}

void TestRichEdit::colouringTheSelection()
{
    showText("Hello");
    field().SetSelStart(1);
    field().SetSelLength(3);
    field().SetSelColour(Navy);
    // The extra parentheses keep the preprocessor from splitting the braced list into several
    // macro arguments.
    QCOMPARE(colours(), (std::vector<TColour>{Green, Navy, Navy, Navy, Green}));
    QCOMPARE(field().SelStart(), 1);
    QCOMPARE(field().SelLength(), 3);
}

void TestRichEdit::colouringAnEmptySelectionSetsTheTypingColour()
{
    showText("Hello", Navy);
    field().SetSelStart(0);
    QCOMPARE(field().TypingColour(), Navy);  // the text after the caret
    // With nothing selected, the colour applies to what is typed next, and the five letters
    // already there stay Navy.
    field().SetSelColour(Maroon);
    QCOMPARE(field().TypingColour(), Maroon);
    QCOMPARE(colours(), std::vector<TColour>(5, Navy));  // nothing recoloured
    type("ab");
    QCOMPARE(field().Line0(), std::string("abHello"));
    // Both typed letters are Maroon, so the typing colour lasts beyond the first key.
    QCOMPARE(colours(), (std::vector<TColour>{Maroon, Maroon, Navy, Navy, Navy, Navy, Navy}));
}

void TestRichEdit::line0IsTheFirstLineOnly()
{
    showText("first", Green, 5);
    QApplication::clipboard()->setText("\nsecond");
    widget()->paste();
    QCOMPARE(field().LineCount(), 2);
    QCOMPARE(field().Line0(), std::string("first"));
}

void TestRichEdit::setLine0TakesTheColoursItReplaces_data()
{
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<std::vector<TColour>>("expected");

    // The line holds "abc": a green, b navy, c teal.
    QTest::newRow("same length") << "xyz" << std::vector<TColour>{Green, Navy, Teal};
    QTest::newRow("shorter") << "xy" << std::vector<TColour>{Green, Navy};
    // The first three letters take green, navy and teal by position; the two beyond the old text
    // repeat teal.
    QTest::newRow("longer goes on in the last colour") << "vwxyz" << std::vector<TColour>{Green, Navy, Teal, Teal, Teal};
    QTest::newRow("empty") << "" << std::vector<TColour>{};
}

void TestRichEdit::setLine0TakesTheColoursItReplaces()
{
    QFETCH(QString, replacement);
    QFETCH(std::vector<TColour>, expected);

    showText("abc");
    // Each SetSelStart drops the previous selection, so Navy reaches just the "b" and Teal just
    // the "c".
    field().SetSelStart(1);
    field().SetSelLength(1);
    field().SetSelColour(Navy);
    field().SetSelStart(2);
    field().SetSelLength(1);
    field().SetSelColour(Teal);
    field().SetLine0(replacement.toStdString());
    QCOMPARE(QString::fromStdString(field().Line0()), replacement);
    QCOMPARE(colours(), expected);
}

void TestRichEdit::setLine0OnAnEmptyLineTakesTheTypingColour()
{
    showText("abc", Navy);
    // Emptying the line removes the Navy letters, so the later text has no colours to take over
    // and must use the typing colour.
    field().SetLine0("");
    field().SelectAll();
    field().SetSelColour(Maroon);  // nothing to select: the typing colour
    field().SetLine0("xyz");
    QCOMPARE(colours(), std::vector<TColour>(3, Maroon));
}

void TestRichEdit::setLine0KeepsFurtherLines()
{
    showText("one", Green, 3);
    QApplication::clipboard()->setText("\ntwo");
    widget()->paste();
    // Only the text before the first break is replaced, although the new text is longer than the
    // old.
    field().SetLine0("three");
    QCOMPARE(field().Line0(), std::string("three"));
    QCOMPARE(widget()->toPlainText(), QString("three\ntwo"));
}

// Any byte may stand in a record's text, line breaks included.
void TestRichEdit::everyByteSurvivesTheLine()
{
    // The string includes 0, 10 and 13, so it must be handled by length and not as a C string. It
    // also includes the five bytes, such as 0x81, to which Windows-1252 assigns no character.
    std::string all;
    for (int byte = 0; byte < 256; ++byte)
        all += char(byte);
    field().SetLine0(all);
    // One line shows that bytes 10 and 13 were kept as characters and not turned into breaks.
    QCOMPARE(field().LineCount(), 1);
    QCOMPARE(field().Line0(), all);
}

void TestRichEdit::changeRunsOnlyOnARealChange()
{
    int changes = 0;
    field().OnChange = [&] { ++changes; };
    field().SetLine0("Hello");
    QCOMPARE(changes, 1);
    field().SetLine0("Hello");
    QCOMPARE(changes, 1);
    field().SelectAll();
    field().SetSelColour(Navy);
    // The caret at 0 leaves nothing selected, so the next call changes just the typing colour.
    // Neither kind of colouring may count as a change.
    field().SetSelStart(0);
    field().SetSelColour(Maroon);
    QCOMPARE(changes, 1);
    type("x");
    QCOMPARE(changes, 2);
    QTest::keyClick(widget(), Qt::Key_Delete);
    QCOMPARE(changes, 3);
}

void TestRichEdit::changeHandlerMaySetTheTextAgain()
{
    std::vector<std::string> seen;
    // SetLine0 runs this handler again from within itself. It ends there because the text is then
    // "AB", which no longer matches. Recording before setting gives the order "a", "ab", "AB".
    field().OnChange = [&] {
        seen.push_back(field().Line0());
        if (field().Line0() == "ab")
            field().SetLine0("AB");
    };
    type("ab");
    QCOMPARE(field().Line0(), std::string("AB"));
    QCOMPARE(seen, (std::vector<std::string>{"a", "ab", "AB"}));
}

void TestRichEdit::undoTakesBackTypingButNotTheProgram()
{
    showText("Hello", Navy, 5);
    type("!");
    QCOMPARE(field().Line0(), std::string("Hello!"));
    QTest::keyClick(widget(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(field().Line0(), std::string("Hello"));
    // The first Ctrl+Z took back the typed "!". This one must find nothing to undo, since the text
    // and colour set by showText are not undo steps.
    QTest::keyClick(widget(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(field().Line0(), std::string("Hello"));
    QCOMPARE(colours(), std::vector<TColour>(5, Navy));
}

QTEST_MAIN(TestRichEdit)
#include "tst_richedit.moc"
