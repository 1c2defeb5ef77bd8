// Showing records and choosing them: Previous and Next with their wrap, the
// level shown, and the monster number typed or pasted into RecNo.

#include "platform/qt/TestAccess.h"
#include "tests/editor/SampleRoster.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/BoxAnswerer.h"
#include "tests/support/UserInput.h"

#include "editor/Monedit.h"
#include "roster/MonsterFile.h"

#include <QLineEdit>
#include <QWidget>
#include <QtTest>

#include <memory>

namespace {

// Keys for RecNo: digits and letters are typed, \b is Backspace, \x1b Esc,
// \r Enter.
void TypeKeys(Control& field, const QString& keys)
{
    // Each character is sent as its own key event, so RecNo reacts after every one, as it does to
    // a user. For "15\x1b" it handles 1, then 15, then Esc.
    for (QChar ch : keys) {
        if (ch == u'\b')
            PressKey(field, Qt::Key_Backspace);
        else if (ch == u'\x1b')
            PressKey(field, Qt::Key_Escape);
        else if (ch == u'\r')
            PressKey(field, Qt::Key_Return);
        else
            TypeText(field, QString(ch));
    }
}

// Makes the next typed or pasted text replace the number in the field: 15 typed over a selected 3
// gives 15, while without the selection the 3 would stay beside it.
void SelectAll(Edit& field)
{
    field.SetSelStart(0);
    // Text() counts bytes, which equals the number of characters for the plain digits used here.
    field.SetSelLength(int(field.Text().size()));
}

}  // namespace

// Qt Test calls init() and cleanup() around each data row, so a row gets its own directory, roster
// and shown window and can't see what an earlier one did. Most slots then follow one path:
// startOn() sets a known record, input is sent as the user would give it, and verifyShown()
// compares the fields with the record expected.
class TestMoneditNavigation : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void previousAndNext_data();
    void previousAndNext();
    void clickStoresWhatWasPendingFirst_data();
    void clickStoresWhatWasPendingFirst();
    void typingInRecNo_data();
    void typingInRecNo();
    void pastingIntoRecNo_data();
    void pastingIntoRecNo();

private:
    // Shows record number as the current one, with the focus on RecNo.
    void startOn(int number);
    void verifyShown(int number);

    std::unique_ptr<ScratchDir> scratch_;
    std::unique_ptr<TMonedit> editor_;
};

void TestMoneditNavigation::init()
{
    scratch_ = std::make_unique<ScratchDir>(ScratchDir::Use::AsCurrent);
    QVERIFY(scratch_->IsValid());
    // Has to come before the window is built, because the constructor loads the roster from the
    // file.
    SaveRoster(SampleRoster());
    editor_ = std::make_unique<TMonedit>();
    // Keys, clicks and focus changes need a window that is really on the screen.
    ShowAndExpose(*editor_);
}

void TestMoneditNavigation::cleanup()
{
    // The window goes before the directory that holds its file.
    editor_.reset();
    scratch_.reset();
}

void TestMoneditNavigation::startOn(int number)
{
    // Taking the focus first means that no other field has it while the record is replaced, so
    // Name shows its plain form.
    editor_->RecNo.SetFocus();
    // ShowMonster() fills the controls but leaves Current alone; the typing rows rely on that
    // difference. Without this line Next and Previous would start from the record that was current
    // before.
    editor_->Current = number;
    editor_->ShowMonster(number, editor_->Monsters);
    verifyShown(number);
}

// Weapon and Death are compared with the fixed sample texts, which proves that the right record is
// shown. The numbers are compared with the editor's own roster, which proves that fields and
// record agree. A failed QCOMPARE in here leaves just this helper: the row counts as failed, but
// the caller runs on.
void TestMoneditNavigation::verifyShown(int number)
{
    const TMonster& m = editor_->Monsters[number];
    // Name shows its raw codes while it has the focus.
    QCOMPARE(editor_->Name.Line0(), editor_->Name.Focused() ? m.Name.Text() : SamplePlainName(number));
    QCOMPARE(editor_->Weapon.Line0(), "Claw " + std::to_string(number));
    QCOMPARE(editor_->Death.Line0(), "Monster " + std::to_string(number) + " falls!");
    QCOMPARE(editor_->Hit_Points.Text(), std::to_string(m.HitPoints));
    QCOMPARE(editor_->Exp_Points.Text(), std::to_string(m.ExpPoints));
    QCOMPARE(editor_->Strength.Text(), std::to_string(m.Strength));
    QCOMPARE(editor_->Gold.Text(), std::to_string(m.Gold));
}

// The levels in the rows fit (n - 1) / 11 + 1 in whole numbers: 11 gives 1, 12 gives 2, 122 gives
// 12. The last level ends early, at 131. Both wraps are covered, 131 to 1 and 1 to 131.
void TestMoneditNavigation::previousAndNext_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("next");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("level");
    QTest::newRow("Next on 1") << 1 << true << 2 << "1";
    QTest::newRow("Next on 11 goes up a level") << 11 << true << 12 << "2";
    QTest::newRow("Next on 121 reaches level 12") << 121 << true << 122 << "12";
    QTest::newRow("Next on 131 wraps to 1") << 131 << true << 1 << "1";
    QTest::newRow("Previous on 1 wraps to 131") << 1 << false << 131 << "12";
    QTest::newRow("Previous on 12 goes down a level") << 12 << false << 11 << "1";
    QTest::newRow("Previous on 131") << 131 << false << 130 << "12";
}

void TestMoneditNavigation::previousAndNext()
{
    QFETCH(int, start);
    QFETCH(bool, next);
    QFETCH(int, shown);
    QFETCH(QString, level);
    startOn(start);
    // The cast gives both branches of the conditional the common type Control&.
    ClickControl(next ? static_cast<Control&>(editor_->Next) : editor_->Previous);
    QCOMPARE(editor_->Current, shown);
    verifyShown(shown);
    QCOMPARE(editor_->RecNo.Text(), std::to_string(shown));
    QCOMPARE(QString::fromStdString(editor_->Level.Caption()), level);
    const QWidget* levelLabel = WidgetOf(editor_->Level);
    // Matters when the caption grows from one digit to two, as on the wrap from 1 to 131, where
    // the level goes from 1 to 12.
    QVERIFY(levelLabel->width() >= levelLabel->fontMetrics().horizontalAdvance(level));  // no digit cut off
    // The picture that was clicked takes no focus itself; its proxy gets it.
    QCOMPARE(editor_->ActiveControl(), next ? &editor_->TabNext : &editor_->TabPrevious);
}

void TestMoneditNavigation::clickStoresWhatWasPendingFirst_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("current");  // after the click
    // The test starts on record 3. The click first makes the typed 15 current and then steps on,
    // so 16 is shown; stepping from 3 would have given 4.
    QTest::newRow("a number typed into RecNo becomes current") << "RecNo" << "15" << 16;
    // Here Current is still 3 at the click, so the edit must land in record 3 before record 4
    // fills the fields.
    QTest::newRow("a field edit goes into the record left") << "Hit_Points" << "7" << 4;
}

void TestMoneditNavigation::clickStoresWhatWasPendingFirst()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(int, current);
    startOn(3);
    Edit& edit = field == "RecNo" ? editor_->RecNo : editor_->Hit_Points;
    edit.SetFocus();
    // RecNo needs its 3 replaced. In Hit_Points the 7 may go in beside the digits already there,
    // which is why the expected value is read from the field and not from the row.
    if (&edit == &editor_->RecNo)
        SelectAll(edit);
    TypeKeys(edit, typed);
    // Read before the click, which refills the field from record 4.
    const std::string pending = edit.Text();
    ClickControl(editor_->Next);
    QCOMPARE(editor_->Current, current);
    verifyShown(current);
    if (&edit == &editor_->Hit_Points)
        QCOMPARE(std::to_string(editor_->Monsters[3].HitPoints), pending);
}

void TestMoneditNavigation::typingInRecNo_data()
{
    QTest::addColumn<QString>("keys");     // typed over the selected number 3
    QTest::addColumn<QString>("text");     // RecNo afterwards
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("level");
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("onName");      // the focus went on to Name
    // Typing shows a record at once, but Current stays at 3 until the number is confirmed by Enter
    // or by leaving the field.
    QTest::newRow("15 shows 15, Current stays") << "15" << "15" << 15 << "2" << 3 << false;
    QTest::newRow("Enter makes 15 current") << "15\r" << "15" << 15 << "2" << 15 << true;
    QTest::newRow("erased field shows 1") << "\b" << "1" << 1 << "1" << 3 << false;
    QTest::newRow("0 alone shows 1") << "0" << "1" << 1 << "1" << 3 << false;
    QTest::newRow("two digits of 500") << "50" << "50" << 50 << "5" << 3 << false;
    // The limit applies after each key: 5 and 50 are valid and stay, then 500 is above 131 and the
    // field itself is rewritten to 131.
    QTest::newRow("500 shows 131") << "500" << "131" << 131 << "12" << 3 << false;
    // Typing hasn't moved Current, so Esc can go back to 3.
    QTest::newRow("Esc shows Current again") << "15\x1b" << "3" << 3 << "1" << 3 << false;
    QTest::newRow("letters, signs and blanks do nothing") << "4a-+. x" << "4" << 4 << "1" << 3 << false;
}

void TestMoneditNavigation::typingInRecNo()
{
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(int, shown);
    QFETCH(QString, level);
    QFETCH(int, current);
    QFETCH(bool, onName);
    startOn(3);
    SelectAll(editor_->RecNo);
    TypeKeys(editor_->RecNo, keys);
    QCOMPARE(QString::fromStdString(editor_->RecNo.Text()), text);
    // After Enter the focus is on Name, so verifyShown() expects its raw codes there; in the other
    // rows it expects the plain name.
    verifyShown(shown);
    QCOMPARE(QString::fromStdString(editor_->Level.Caption()), level);
    QCOMPARE(editor_->Current, current);
    QCOMPARE(editor_->ActiveControl(), onName ? static_cast<Control*>(&editor_->Name) : &editor_->RecNo);
}

void TestMoneditNavigation::pastingIntoRecNo_data()
{
    QTest::addColumn<QString>("pasted");   // over the selected number 3
    QTest::addColumn<QString>("text");     // RecNo afterwards
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("current");      // once RecNo is left
    QTest::addColumn<QString>("error");
    QTest::newRow("007 shows 7") << "007" << "7" << 7 << 7 << "";
    QTest::newRow("00 shows 1") << "00" << "1" << 1 << 1 << "";
    // $FF is 255, which is above 131 and is limited to it.
    QTest::newRow("hex form") << "$FF" << "131" << 131 << 131 << "";
    QTest::newRow("negative number shows 1") << "-5" << "1" << 1 << 1 << "";
    // Read as a signed 32-bit number this pattern is -1, so it is treated like any other value
    // below 1.
    QTest::newRow("negative hex pattern shows 1") << "$FFFFFFFF" << "1" << 1 << 1 << "";
    // A text that can't be converted stays in the field, and the record shown before stays too.
    QTest::newRow("not a number") << "abc" << "abc" << 3 << 3 << "'abc' is not a valid integer value";
    QTest::newRow("too large for 32 bits") << "99999999999" << "99999999999" << 3 << 3
                                           << "'99999999999' is not a valid integer value";
}

// A paste doesn't pass through the key filter that drops letters and signs in typingInRecNo(), so
// the conversion has to deal with whatever arrives. The record is shown at once, and Current
// follows when RecNo loses the focus.
void TestMoneditNavigation::pastingIntoRecNo()
{
    QFETCH(QString, pasted);
    QFETCH(QString, text);
    QFETCH(int, shown);
    QFETCH(int, current);
    QFETCH(QString, error);
    startOn(3);
    SelectAll(editor_->RecNo);
    SetClipboardText(pasted);
    const bool fails = !error.isEmpty();
    // Has to exist before the paste, because an error box is modal and would hold up the test
    // until someone closes it. Two answers are ready, one for the paste and one for leaving the
    // field.
    BoxAnswerer answer{BoxAnswerer::ClickOk, BoxAnswerer::ClickOk};
    qobject_cast<QLineEdit*>(WidgetOf(editor_->RecNo))->paste();

    QCOMPARE(QString::fromStdString(editor_->RecNo.Text()), text);
    verifyShown(shown);
    QCOMPARE(editor_->Current, 3);
    // Any other control would do; leaving RecNo is what makes its number current.
    editor_->TabOnemon.SetFocus();
    QCOMPARE(editor_->Current, current);
    verifyShown(shown);
    QCOMPARE(answer.Count(), fails ? 2 : 0);  // once pasted, once left
    for (int i = 0; i < answer.Count(); ++i)
        QCOMPARE(QString::fromStdString(answer.Seen(i).text), error);
}

QTEST_MAIN(TestMoneditNavigation)
#include "tst_monedit_navigation.moc"
