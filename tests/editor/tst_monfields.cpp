// The seven fields of the editor window, driven by real key events: what
// the numeric fields take and how they keep their text, how the coloured
// text fields switch between colours and raw codes, what reaches record
// Current when a field is left, and the Enter key's walk through the fields.

#include "colourtext/ColourCodes.h"
#include "platform/qt/TestAccess.h"
#include "tests/editor/ScratchEditor.h"
#include "tests/support/BoxAnswerer.h"
#include "tests/support/UserInput.h"

#include <QLineEdit>
#include <QtTest>

#include <cstdint>
#include <string>

namespace {

// Sets up an editor on a scratch monster file, sends keys or a paste to a field, and moves the
// focus away to make the field store its text. Record 1 is checked on both sides of that move,
// because a field changes only its own display while it is being edited and writes to the record
// when it is left. Rows carry field names, which are turned into controls and record members, so
// one test body serves several fields. The last test goes through all seven fields in one session.
constexpr TColour Maroon = 0x00000080;
// A TColour has red in its lowest byte and blue in its third, so 0x00FF0000 is blue and 0x000000FF
// red.
constexpr TColour Blue = 0x00FF0000;
constexpr TColour Red = 0x000000FF;

struct NumberField {
    const char* name;
    std::int32_t TMonster::*value;
};

const NumberField NumberFields[] = {
    {"Hit_Points", &TMonster::HitPoints},
    {"Exp_Points", &TMonster::ExpPoints},
    {"Strength", &TMonster::Strength},
    {"Gold", &TMonster::Gold},
};

std::int32_t TMonster::*NumberValueOf(const QString& field)
{
    for (const NumberField& f : NumberFields)
        if (field == f.name)
            return f.value;
    return nullptr;
}

// The stored text of the field of that name in a record, and its capacity.
std::string StoredText(const TMonster& m, const QString& field)
{
    if (field == "Name")
        return m.Name.Text();
    if (field == "Weapon")
        return m.Weapon.Text();
    return m.Death.Text();
}

QByteArray StoredSlot(const TMonster& m, const QString& field)
{
    // The explicit size takes in the bytes behind the text as well, including zeros, so that
    // textStored can see whether they were touched.
    if (field == "Name")
        return QByteArray(m.Name.chars.data(), int(m.Name.chars.size()));
    if (field == "Weapon")
        return QByteArray(m.Weapon.chars.data(), int(m.Weapon.chars.size()));
    return QByteArray(m.Death.chars.data(), int(m.Death.chars.size()));
}

QString Q(const std::string& text) { return QString::fromStdString(text); }

bool AllInColour(const RichEdit& field, TColour colour)
{
    for (int i = 0; i < int(field.Line0().size()); ++i)
        if (field.CharColour(i) != colour)
            return false;
    return true;
}

}  // namespace

class TestMonFields : public QObject {
    Q_OBJECT

private slots:
    void numberKeys_data();
    void numberKeys();
    void pastedNumber_data();
    void pastedNumber();
    void textShowsRawCodesWhileFocused_data();
    void textShowsRawCodesWhileFocused();
    void textEscapeBringsBackStoredRawText_data();
    void textEscapeBringsBackStoredRawText();
    void textStored_data();
    void textStored();
    void enterWalksTheFieldsAndStoresEach();
};

void TestMonFields::numberKeys_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("inFile");
    QTest::addColumn<QString>("keys");  // typed after entering: the caret is at 0
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("stored");    // once the field has been left

    struct Case {
        const char* name;
        int inFile;
        const char* keys;
        const char* shown;
        int stored;
    };
    // In keys, \x04 puts the caret behind the last digit and \b then removes that digit, so 150
    // becomes 15; \x7f removes the digit after the caret, so 105 becomes 05 and then 5. Ten digits
    // can exceed 32 bits: 9 with nine nines typed before it is 9999999999 and is replaced by
    // MaxStat, 2147483646.
    const Case cases[] = {
        {"digit goes in front", 15, "3", "315", 315},
        {"last digit deleted gives 0", 5, "\x04\b", "0", 0},
        {"Backspace removes one digit", 150, "\x04\b", "15", 15},
        {"zero typed before 15 vanishes", 15, "0", "15", 15},
        {"leading zero left by Delete vanishes", 105, "\x7f", "5", 5},
        {"ten nines become MaxStat", 9, "999999999", "2147483646", MaxStat},
        {"2147483647 becomes MaxStat", 7, "214748364", "2147483646", MaxStat},
        {"2147483646 stays", 6, "214748364", "2147483646", MaxStat},
        {"eleventh character refused", 1234567890, "5", "1234567890", 1234567890},
        {"letters, blanks, signs, point do nothing", 15, "aZ -+.,e", "15", 15},
        {"Esc shows the stored value", 15, "37\x1b", "15", 15},
        {"negative value from the file survives", -5, "", "-5", -5},
        {"2147483647 from the file is stored as MaxStat", 2147483647, "", "2147483646", MaxStat},
    };
    for (const NumberField& field : NumberFields)
        for (const Case& c : cases)
            QTest::addRow("%s: %s", field.name, c.name)
                << field.name << c.inFile << c.keys << c.shown << c.stored;
}

void TestMonFields::numberKeys()
{
    QFETCH(QString, field);
    QFETCH(int, inFile);
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    QFETCH(int, stored);
    const auto value = NumberValueOf(field);
    TMonsterRoster file = EditingRoster();
    // Put into the roster before the editor starts, so the value comes in by loading, the way a
    // negative or oversized one would.
    file[1].*value = inFile;
    ScratchEditor editor(file);
    // Should a box open after all, this closes it and counts it, so the test fails at its end and
    // does not wait for an answer.
    BoxAnswerer noBoxExpected(BoxAnswerer::CloseButton);
    Edit& edit = editor.Get<Edit>(field);
    QCOMPARE(editor->Monsters[1].*value, inFile);

    edit.SetFocus();
    QCOMPARE(edit.SelStart(), 0);
    QCOMPARE(edit.SelLength(), 0);
    editor.Press(keys);
    QCOMPARE(Q(edit.Text()), shown);
    // The display may already differ from the record: with 2147483647 from the file the field
    // shows 2147483646, while the record keeps the old value until the focus moves.
    QCOMPARE(editor->Monsters[1].*value, inFile);  // not stored before leaving

    editor->RecNo.SetFocus();
    QCOMPARE(editor->Monsters[1].*value, stored);
    QCOMPARE(Q(edit.Text()), shown);
    QCOMPARE(noBoxExpected.Count(), 0);
}

void TestMonFields::pastedNumber_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("errors");  // the change step's, then the leave step's
    QTest::addColumn<int>("stored");

    // The change step tries the text as a floating point number first, and abc fails there. The
    // failed leave step leaves Gold at the 9 it had.
    QTest::newRow("letters") << "abc" << "abc"
                             << QStringList{"'abc' is not a valid floating point value",
                                            "'abc' is not a valid integer value"}
                             << 9;
    // 1.5 gets past the floating point test and fails only on conversion to an integer, so the
    // first message differs from that for abc.
    QTest::newRow("fraction") << "1.5" << "1.5"
                              << QStringList{"'1.5' is not a valid integer value",
                                             "'1.5' is not a valid integer value"}
                              << 9;
    QTest::newRow("exponent") << "1e3" << "1e3"
                              << QStringList{"'1e3' is not a valid integer value",
                                             "'1e3' is not a valid integer value"}
                              << 9;
    // The change step rejects the $, but the leave step reads it as a hexadecimal prefix, so one
    // error is shown and 16 is stored.
    QTest::newRow("hexadecimal form") << "$10" << "$10"
                                      << QStringList{"'$10' is not a valid floating point value"} << 16;
    QTest::newRow("blank, sign and zeros") << " +007" << "7" << QStringList{} << 7;
    QTest::newRow("cut to ten digits, then MaxStat") << "99999999999" << "2147483646" << QStringList{}
                                                     << MaxStat;
}

void TestMonFields::pastedNumber()
{
    QFETCH(QString, pasted);
    QFETCH(QString, shown);
    QFETCH(QStringList, errors);
    QFETCH(int, stored);
    ScratchEditor editor;
    BoxAnswerer answers{BoxAnswerer::PressEnter, BoxAnswerer::PressEnter};
    editor->Gold.SetFocus();

    SetClipboardText(pasted);
    auto* line = qobject_cast<QLineEdit*>(WidgetOf(editor->Gold));
    QVERIFY(line);
    // Selected whole, so the paste replaces the 9 instead of going in front of it. A paste does
    // not arrive as single keys, which is how letters get into the field here although typed ones
    // are refused.
    line->selectAll();
    line->paste();  // as the field's context menu would
    QCOMPARE(Q(editor->Gold.Text()), shown);
    QCOMPARE(editor->Monsters[1].Gold, 9);

    editor->RecNo.SetFocus();
    QCOMPARE(editor.FocusedName(), QString("RecNo"));  // an error does not stop the move
    QCOMPARE(editor->Monsters[1].Gold, stored);
    QCOMPARE(answers.Count(), int(errors.size()));
    for (int i = 0; i < answers.Count(); ++i)
        QCOMPARE(Q(answers.Seen(i).text), errors[i]);
}

void TestMonFields::textShowsRawCodesWhileFocused_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<int>("codedFrom");  // first plain character in the code's colour
    QTest::addColumn<TColour>("colour");

    // A backtick and the character after it form one code and vanish from the plain text: the raw
    // name has ten characters and shows as the six of RedOrc, Maroon from character 0.
    QTest::newRow("Name") << "Name" << "`4Red`2Orc" << "RedOrc" << 0 << Maroon;
    QTest::newRow("Weapon") << "Weapon" << "`9Club" << "Club" << 0 << Blue;
    QTest::newRow("Death") << "Death" << "`@Splat" << "Splat" << 0 << Red;
}

void TestMonFields::textShowsRawCodesWhileFocused()
{
    QFETCH(QString, field);
    QFETCH(QString, raw);
    QFETCH(QString, plain);
    QFETCH(int, codedFrom);
    QFETCH(TColour, colour);
    ScratchEditor editor;
    RichEdit& text = editor.Get<RichEdit>(field);
    QCOMPARE(Q(text.Line0()), plain);
    QCOMPARE(text.CharColour(codedFrom), colour);

    text.SetFocus();
    QCOMPARE(Q(text.Line0()), raw);
    QVERIFY(AllInColour(text, BaseColour));
    QCOMPARE(text.SelStart(), 0);
    QCOMPARE(text.SelLength(), 0);
    // The colour for new text is reset too, so that typed characters do not take on the Maroon,
    // Blue or Red the field showed before.
    QCOMPARE(text.TypingColour(), BaseColour);

    editor->RecNo.SetFocus();
    QCOMPARE(Q(text.Line0()), plain);
    QCOMPARE(text.CharColour(codedFrom), colour);
    // Gaining and losing the focus without an edit leaves the codes in the record; storing the
    // plain text would have lost them.
    QCOMPARE(Q(StoredText(editor->Monsters[1], field)), raw);
}

void TestMonFields::textEscapeBringsBackStoredRawText_data()
{
    textShowsRawCodesWhileFocused_data();
}

void TestMonFields::textEscapeBringsBackStoredRawText()
{
    QFETCH(QString, field);
    QFETCH(QString, raw);
    QFETCH(QString, plain);
    ScratchEditor editor;
    RichEdit& text = editor.Get<RichEdit>(field);
    text.SetFocus();
    editor.Press("x`1y");
    QCOMPARE(Q(text.Line0()), "x`1y" + raw);

    editor.Press("\x1b");
    QCOMPARE(Q(text.Line0()), raw);
    QCOMPARE(editor.FocusedName(), field);
    QVERIFY(AllInColour(text, BaseColour));
    QCOMPARE(Q(StoredText(editor->Monsters[1], field)), raw);

    // Leaving stores the field again, so this shows that nothing of the typed text is left to be
    // written.
    editor->RecNo.SetFocus();
    QCOMPARE(Q(StoredText(editor->Monsters[1], field)), raw);
    QCOMPARE(Q(text.Line0()), plain);
}

void TestMonFields::textStored_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("input");  // replaces the whole text
    QTest::addColumn<bool>("pasted");    // by Ctrl+V instead of typing
    QTest::addColumn<QString>("stored");

    const QString sixty(60, 'n');
    const QString hundred(100, 'd');
    QTest::newRow("Name, 60 characters") << "Name" << sixty << false << sixty;
    QTest::newRow("Name, a 61st refused") << "Name" << sixty + "X" << false << sixty;
    QTest::newRow("Weapon, 60 characters") << "Weapon" << QString(61, 'w') << false << QString(60, 'w');
    QTest::newRow("Death, 100 characters") << "Death" << hundred + "X" << false << hundred;
    QTest::newRow("Name, codes typed") << "Name" << "`1Blue" << false << "`1Blue";
    QTest::newRow("Name, shorter text") << "Name" << "Tiny" << false << "Tiny";
    QTest::newRow("Name, emptied") << "Name" << "" << false << "";
    QTest::newRow("Death, emptied") << "Death" << "" << false << "";
    // A paste keeps only what stands before the first line break, whether that is \n or \r\n.
    QTest::newRow("Name, multi-line paste") << "Name" << "First\nSecond line" << true << "First";
    QTest::newRow("Death, multi-line paste") << "Death" << "Dies\r\nagain" << true << "Dies";
}

void TestMonFields::textStored()
{
    QFETCH(QString, field);
    QFETCH(QString, input);
    QFETCH(bool, pasted);
    QFETCH(QString, stored);
    ScratchEditor editor;
    RichEdit& text = editor.Get<RichEdit>(field);
    const QByteArray slotBefore = StoredSlot(editor->Monsters[1], field);

    text.SetFocus();
    text.SelectAll();
    // With the whole text selected, Backspace empties the field; pressing no key would leave the
    // old text in place.
    if (input.isEmpty()) {
        editor.Press("\b");
    } else if (pasted) {
        SetClipboardText(input);
        PressKey(text, Qt::Key_V, Qt::ControlModifier);
    } else {
        editor.Press(input);
    }
    editor->RecNo.SetFocus();

    const TMonster& record = editor->Monsters[1];
    QCOMPARE(Q(StoredText(record, field)), stored);
    // The bytes behind the new text keep what they held.
    const QByteArray slotAfter = StoredSlot(record, field);
    // Only the characters of the new text are written: Tiny replaces the first four bytes of the
    // ten-character name, and the six behind them stay.
    QCOMPARE(slotAfter.mid(stored.size()), slotBefore.mid(stored.size()));
    QCOMPARE(Q(text.Line0()), Q(DecodeColourText(stored.toStdString()).plain));
}

void TestMonFields::enterWalksTheFieldsAndStoresEach()
{
    ScratchEditor editor;
    editor->Name.SetFocus();
    const char* const walk[] = {"Hit_Points", "Exp_Points", "Weapon", "Strength", "Gold", "Death", "Name"};
    for (const char* next : walk) {
        // The 1 goes in front and Enter stores the field before moving on, so Hit_Points goes from
        // 15 to 115. The seventh Enter leaves Death and returns to Name, by which time each field
        // has been stored once.
        editor.Press("1\r");  // the caret is at 0 in every field entered
        QCOMPARE(editor.FocusedName(), QString(next));
    }
    const TMonster& record = editor->Monsters[1];
    QCOMPARE(Q(record.Name.Text()), "1`4Red`2Orc");
    QCOMPARE(record.HitPoints, 115);
    QCOMPARE(record.ExpPoints, 15);
    QCOMPARE(Q(record.Weapon.Text()), "1`9Club");
    QCOMPARE(record.Strength, 17);
    QCOMPARE(record.Gold, 19);
    QCOMPARE(Q(record.Death.Text()), "1`@Splat");
    // Back in Name, raw again; Tab goes on in the window's own order.
    QCOMPARE(Q(editor->Name.Line0()), "1`4Red`2Orc");
    editor.Press("\x04\t");
    QCOMPARE(editor.FocusedName(), QString("Hit_Points"));
    // The typed 1 stands before the first code, so it stays as an ordinary character when the
    // codes are hidden.
    QCOMPARE(Q(editor->Name.Line0()), "1RedOrc");
    // Entered by Tab: caret before the first digit, nothing selected.
    QCOMPARE(editor->Hit_Points.SelStart(), 0);
    QCOMPARE(editor->Hit_Points.SelLength(), 0);
    editor.Press("2");
    QCOMPARE(Q(editor->Hit_Points.Text()), "2115");
    QCOMPARE(editor->Monsters[2].Gold, 4002);  // no other record touched
}

QTEST_MAIN(TestMonFields)
#include "tst_monfields.moc"
