// The single-line edit field: real-change notification, the key step, the
// length limit for typing and pasting, and the character set.

#include "platform/Edit.h"
#include "platform/Form.h"
#include "platform/qt/Charset.h"
#include "platform/qt/TestAccess.h"
#include "tests/support/BoxAnswerer.h"
#include "tests/support/UserInput.h"

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QtTest>

#include <stdexcept>

// Drives one edit field as a program and as a user would, and checks its text, its notifications
// and its selection. A typed or composed character first becomes a byte of the code page;
// OnKeyPress receives it by reference and may replace it, or discard it by setting 0. Only what is
// left reaches the field, and OnChange runs when the text really changed. The program's side deals
// in bytes, while the QLineEdit behind the field holds Unicode, and some tests go to that widget
// directly. Form and field are made anew for every test row, so no text or handler carries over.
class TestEdit : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void changeRunsOnlyOnRealChange_data();
    void changeRunsOnlyOnRealChange();
    void changeHandlerMaySetTextOneLevel();
    void keyBytes_data();
    void keyBytes();
    void keyHandlerRewritesOrDiscards_data();
    void keyHandlerRewritesOrDiscards();
    void discardedCtrlVPastesNothing_data();
    void discardedCtrlVPastesNothing();
    void failingKeyHandlerTypesNothing();
    void composedCharactersPassTheKeyStep();
    void maxLengthHoldsForTypingAndPasting_data();
    void maxLengthHoldsForTypingAndPasting();
    void programTextPassesMaxLength();
    void everyByteSurvivesTheField();
    void selection_data();
    void selection();

private:
    Form* form_ = nullptr;
    Edit* edit_ = nullptr;
};

// Qt Test calls init and cleanup by name around every test row; they are not run as tests
// themselves.
void TestEdit::init()
{
    form_ = new Form("TestForm");
    form_->SetClientSize(200, 100);
    edit_ = new Edit(*form_, "Field");
    edit_->SetBounds(10, 10, 150, 20);
}

// The field goes before the form it was made on. Handlers set by a test refer to locals that no
// longer exist at this point, so neither deletion may run one.
void TestEdit::cleanup()
{
    delete edit_;
    delete form_;
}

void TestEdit::changeRunsOnlyOnRealChange_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<QByteArray>("set");
    QTest::addColumn<int>("changes");
    QTest::newRow("same text") << QByteArray("12") << QByteArray("12") << 0;
    QTest::newRow("other text") << QByteArray("12") << QByteArray("13") << 1;
    QTest::newRow("empty to empty") << QByteArray("") << QByteArray("") << 0;
    QTest::newRow("to empty") << QByteArray("1") << QByteArray("") << 1;
    // The comparison with the old text is exact, so a change of case alone counts as a change.
    QTest::newRow("case differs") << QByteArray("a") << QByteArray("A") << 1;
}

void TestEdit::changeRunsOnlyOnRealChange()
{
    QFETCH(QByteArray, start);
    QFETCH(QByteArray, set);
    QFETCH(int, changes);
    // Set before the handler is attached, so the start text is not counted.
    edit_->SetText(start.toStdString());
    int count = 0;
    std::string seen;
    edit_->OnChange = [&] {
        ++count;
        // Read inside the handler to show that the field already holds the new text when the
        // notification runs.
        seen = edit_->Text();
    };
    edit_->SetText(set.toStdString());
    QCOMPARE(count, changes);
    if (changes)
        QCOMPARE(seen, set.toStdString());
    QCOMPARE(edit_->Text(), set.toStdString());
}

void TestEdit::changeHandlerMaySetTextOneLevel()
{
    // As a numeric field does: an empty text becomes "0", leading zeros go.
    std::vector<std::string> runs;
    edit_->SetText("5");
    // The handler changes the text it is being told about, which runs it again from within. It has
    // to settle: the second run finds a text that needs no correction and sets nothing.
    edit_->OnChange = [&] {
        runs.push_back(edit_->Text());
        const std::string text = edit_->Text();
        if (text.empty())
            edit_->SetText("0");
        else if (text.size() > 1 && text[0] == '0')
            edit_->SetText(text.substr(1));
    };
    edit_->SetText("");
    // The first run sees the empty text and sets "0"; the nested run sees "0" and stops. Both are
    // recorded, in this order.
    QCOMPARE(runs, (std::vector<std::string>{"", "0"}));
    QCOMPARE(edit_->Text(), std::string("0"));

    runs.clear();
    TypeText(*edit_, "7");  // caret after the 0 set above: "07"
    // Typing gives "07", the handler cuts it to "7", and the nested run finds nothing more to cut.
    QCOMPARE(runs, (std::vector<std::string>{"07", "7"}));
    QCOMPARE(edit_->Text(), std::string("7"));
}

void TestEdit::keyBytes_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("byte");  // -1: no key notification
    QTest::newRow("letter") << int(Qt::Key_A) << 0 << "a" << int('a');
    QTest::newRow("digit") << int(Qt::Key_7) << 0 << "7" << int('7');
    QTest::newRow("return") << int(Qt::Key_Return) << 0 << "\r" << 13;
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "\r" << 13;
    QTest::newRow("escape") << int(Qt::Key_Escape) << 0 << "\x1b" << 27;
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << 0 << "\b" << 8;
    // The event carries no text here. The byte comes from the letter's place in the alphabet, 22
    // for V and 3 for C.
    QTest::newRow("ctrl+v") << int(Qt::Key_V) << int(Qt::ControlModifier) << "" << 22;
    QTest::newRow("ctrl+c") << int(Qt::Key_C) << int(Qt::ControlModifier) << "" << 3;
    // The code page has the euro sign at 0x80, far from its Unicode value 0x20AC, so a plain cast
    // of the character would give the wrong byte.
    QTest::newRow("euro sign") << int(Qt::Key_unknown) << 0 << QString(QChar(0x20AC)) << 0x80;
    QTest::newRow("e acute") << int(Qt::Key_unknown) << 0 << QString(QChar(0xE9)) << 0xE9;
    // The Greek capital omega has no byte in the code page, so there is nothing to notify about.
    QTest::newRow("outside the code page") << int(Qt::Key_unknown) << 0 << QString(QChar(0x3A9)) << -1;
    QTest::newRow("delete") << int(Qt::Key_Delete) << 0 << "" << -1;
    // The event does carry a character, yet no notification may follow: the key decides, not the
    // text that comes with it. The same holds for the tab below.
    QTest::newRow("delete as X11 sends it") << int(Qt::Key_Delete) << 0 << "\x7f" << -1;
    QTest::newRow("left arrow") << int(Qt::Key_Left) << 0 << "" << -1;
    QTest::newRow("home") << int(Qt::Key_Home) << 0 << "" << -1;
    QTest::newRow("tab") << int(Qt::Key_Tab) << 0 << "\t" << -1;
    QTest::newRow("shift+tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << "" << -1;
}

void TestEdit::keyBytes()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(int, byte);
    std::vector<int> seen;
    // Goes through unsigned char so that 0xE9 is recorded as 233 and not as a negative number
    // where char is signed.
    edit_->OnKeyPress = [&](char& k) { seen.push_back(static_cast<unsigned char>(k)); };
    QTest::sendKeyEvent(QTest::Click, WidgetOf(*edit_), Qt::Key(key), text, Qt::KeyboardModifiers(modifiers));
    // Press and release together must give exactly one notification, or none at all.
    QCOMPARE(seen, byte < 0 ? std::vector<int>{} : std::vector<int>{byte});
    if (byte < 0 && key == Qt::Key_unknown)
        QCOMPARE(edit_->Text(), std::string());  // dropped before the field
}

void TestEdit::keyHandlerRewritesOrDiscards_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("replacement");  // -1: leave the key as it is
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("passes") << "ab" << -1 << QByteArray("12ab");
    // 0 is the value that discards a key.
    QTest::newRow("discarded") << "ab" << 0 << QByteArray("12");
    QTest::newRow("replaced") << "ab" << int('x') << QByteArray("12xx");
    // The replacement is a byte of the code page as well and has to arrive in the field as the
    // matching character.
    QTest::newRow("replaced by a high byte") << "a" << 0xFC << QByteArray("12\xFC");
    // The replacement is carried out as a key and not inserted as a character: 8 deletes the 2 of
    // "12", and the typed letter does not appear.
    QTest::newRow("replaced by backspace") << "a" << 8 << QByteArray("1");
}

void TestEdit::keyHandlerRewritesOrDiscards()
{
    QFETCH(QString, typed);
    QFETCH(int, replacement);
    QFETCH(QByteArray, text);
    edit_->SetText("12");
    // Puts the caret behind "12", so typed characters are appended and a backspace removes the 2.
    edit_->SetSelStart(2);
    edit_->OnKeyPress = [&](char& k) {
        if (replacement >= 0)
            k = static_cast<char>(replacement);
    };
    TypeText(*edit_, typed);
    QCOMPARE(edit_->Text(), text.toStdString());
}

void TestEdit::discardedCtrlVPastesNothing_data()
{
    QTest::addColumn<bool>("discard");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("kept") << false << QByteArray("xy");
    QTest::newRow("discarded") << true << QByteArray("");
}

void TestEdit::discardedCtrlVPastesNothing()
{
    QFETCH(bool, discard);
    QFETCH(QByteArray, text);
    SetClipboardText("xy");
    edit_->OnKeyPress = [&](char& k) {
        // 22 is the byte that Ctrl+V produces. The paste depends on this key step, so discarding
        // the byte has to stop it.
        if (discard && k == 22)
            k = 0;
    };
    PressKey(*edit_, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit_->Text(), text.toStdString());
}

void TestEdit::failingKeyHandlerTypesNothing()
{
    // Made before the typing, because the error box opens while the key is still being handled.
    BoxAnswerer answer(BoxAnswerer::PressEnter);
    edit_->OnKeyPress = [](char&) { throw std::runtime_error("key failed"); };
    // The exception must not come out of this call. It is shown in a box, and the key is dropped
    // as if discarded.
    TypeText(*edit_, "a");
    QCOMPARE(edit_->Text(), std::string());
    QCOMPARE(answer.Count(), 1);
    QCOMPARE(answer.Seen().text, std::string("key failed"));
}

void TestEdit::composedCharactersPassTheKeyStep()
{
    std::vector<int> seen;
    edit_->OnKeyPress = [&](char& k) {
        seen.push_back(static_cast<unsigned char>(k));
        if (k == 'a')
            k = 0;
    };
    QInputMethodEvent event;
    // One event commits three characters without any key presses, as an input method does. They
    // still have to go through the key step one by one.
    event.setCommitString(QStringLiteral("a") + QChar(0xE9) + QChar(0x3A9));
    QCoreApplication::sendEvent(WidgetOf(*edit_), &event);
    // The omega is dropped before the handler sees it, and the "a" is discarded by the handler, so
    // only the byte 0xE9 is left for the field.
    QCOMPARE(seen, (std::vector<int>{'a', 0xE9}));
    QCOMPARE(edit_->Text(), std::string("\xE9"));
}

void TestEdit::maxLengthHoldsForTypingAndPasting_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("typed");   // typed key by key
    QTest::addColumn<QString>("pasted");  // then pasted with Ctrl+V
    QTest::addColumn<QByteArray>("text");
    // Eleven characters are typed into a limit of ten, so the last "1" is lost.
    QTest::newRow("typing stops at the limit") << QByteArray("") << 0 << "12345678901" << "" << QByteArray("1234567890");
    // Eight of ten places are taken, so two characters of "abc" fit and the rest is cut off.
    QTest::newRow("paste cut to the room left") << QByteArray("12345678") << 8 << "" << "abc" << QByteArray("12345678ab");
    // The cut falls on the pasted text and not on what follows the caret: "345678" moves along
    // complete.
    QTest::newRow("paste in the middle") << QByteArray("12345678") << 2 << "" << "abc" << QByteArray("12ab345678");
    QTest::newRow("paste into a full field") << QByteArray("1234567890") << 3 << "" << "x" << QByteArray("1234567890");
    QTest::newRow("paste drops characters outside") << QByteArray("1") << 1 << "" << QString("a") + QChar(0x3A9) + "b" << QByteArray("1ab");
    // Characters outside the code page are removed before the room is counted. If they were
    // counted first, the two free places would go to the omega and the "a", and the "b" would be
    // lost.
    QTest::newRow("outside characters take no room") << QByteArray("12345678") << 8 << "" << QString(QChar(0x3A9)) + "ab" << QByteArray("12345678ab");
    QTest::newRow("paste of code page characters") << QByteArray("") << 0 << "" << QString(QChar(0x20AC)) + QChar(0xFF) << QByteArray("\x80\xFF");
}

void TestEdit::maxLengthHoldsForTypingAndPasting()
{
    QFETCH(QByteArray, start);
    QFETCH(int, caret);
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(QByteArray, text);
    // The limit binds typing and pasting, not SetText, so it can be set before the start text.
    edit_->SetMaxLength(10);
    edit_->SetText(start.toStdString());
    edit_->SetSelStart(caret);
    TypeText(*edit_, typed);
    if (!pasted.isEmpty()) {
        SetClipboardText(pasted);
        PressKey(*edit_, Qt::Key_V, Qt::ControlModifier);
    }
    QCOMPARE(edit_->Text(), text.toStdString());

    // The context menu's paste goes the same way as Ctrl+V.
    if (!pasted.isEmpty()) {
        // Goes back to the start text, because the Ctrl+V paste has already used up the room.
        // Typed text is not repeated here, which works because the rows that paste type nothing.
        edit_->SetText(start.toStdString());
        edit_->SetSelStart(caret);
        qobject_cast<QLineEdit*>(WidgetOf(*edit_))->paste();
        QCOMPARE(edit_->Text(), text.toStdString());
    }
}

void TestEdit::programTextPassesMaxLength()
{
    // A program text is never cut (a negative number of 11 characters in a
    // 10-character field); the user just cannot type more.
    edit_->SetMaxLength(10);
    edit_->SetText("-2147483648");
    QCOMPARE(edit_->Text(), std::string("-2147483648"));
    // The field is already one character over its limit. The key must be refused without the
    // excess being cut off.
    TypeText(*edit_, "1");
    QCOMPARE(edit_->Text(), std::string("-2147483648"));
}

void TestEdit::everyByteSurvivesTheField()
{
    std::string all;
    for (int b = 1; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    // A zero byte in the middle shows that the text is handled by its length and does not end at
    // the first zero.
    all.insert(all.begin() + 100, '\0');
    edit_->SetText(all);
    QCOMPARE(edit_->Text(), all);
    // 255 byte values plus the inserted zero make 256, one character per byte: none is dropped,
    // merged or spread over two.
    QCOMPARE(int(qobject_cast<QLineEdit*>(WidgetOf(*edit_))->text().size()), 256);
}

void TestEdit::selection_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    // A length of -1 means that SetSelLength is not called, so the selection must stay empty.
    QTest::newRow("start only") << 2 << -1 << 2 << 0;
    QTest::newRow("start and length") << 1 << 3 << 1 << 3;
    QTest::newRow("length 0 then start 0") << 0 << 0 << 0 << 0;
    // Behind position 4 of "abcdef" only two characters are left, so a length of 10 is cut to 2.
    QTest::newRow("length past the end") << 4 << 10 << 4 << 2;
}

void TestEdit::selection()
{
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    edit_->SetText("abcdef");
    // Starts with everything selected, so the check after SetSelStart can show that setting the
    // start clears the old selection.
    qobject_cast<QLineEdit*>(WidgetOf(*edit_))->selectAll();
    edit_->SetSelStart(start);
    QCOMPARE(edit_->SelLength(), 0);
    // The length has to be set after the start, since setting the start resets it to 0.
    if (length >= 0)
        edit_->SetSelLength(length);
    QCOMPARE(edit_->SelStart(), selStart);
    QCOMPARE(edit_->SelLength(), selLength);
}

QTEST_MAIN(TestEdit)
#include "tst_edit.moc"
