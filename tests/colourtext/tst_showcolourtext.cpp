// The coloured display: every coded text of the shared table shown in a
// rich-text field, read back character by character, and what a call leaves
// behind in the field.

#include "platform/qt/TestAccess.h"
#include "tests/colourtext/CodedTextCases.h"

#include "colourtext/ColourCodes.h"
#include "colourtext/ColourDisplay.h"
#include "platform/Form.h"
#include "platform/RichEdit.h"

#include <QtTest>

#include <memory>
#include <string>
#include <vector>

// Lets a test column hold a pointer to a row; the table has static storage, so the pointers stay
// valid through the run.
Q_DECLARE_METATYPE(const codedtext::CodedTextCase*)

class TestShowColourText : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void showsCodedText_data();
    void showsCodedText();
    void plainTextAfterColouredLeavesNoTrace_data();
    void plainTextAfterColouredLeavesNoTrace();
    void fullTextShowsWhole();
    void showingAgainPutsEverythingBack_data();
    void showingAgainPutsEverythingBack();

private:
    std::vector<TColour> colours() const;
    // Nothing selected, the caret at 0, typing there in BaseColour.
    void verifyLeftClean() const;

    // Declared before field_, which is built on it, so that the form is also destroyed after the
    // field.
    std::unique_ptr<Form> form_;
    std::unique_ptr<RichEdit> field_;
};

// Qt Test calls this before each data row, so no row sees the text, selection or colours another
// one left.
void TestShowColourText::init()
{
    form_ = std::make_unique<Form>("Editor");
    field_ = std::make_unique<RichEdit>(*form_, "Death");
    field_->SetBounds(4, 4, 394, 18);
    // The same 100 that fullTextShowsWhole fills to the last character.
    field_->SetMaxLength(100);
    field_->SetFontColour(BaseColour);
}

void TestShowColourText::cleanup()
{
    field_.reset();
    form_.reset();
}

// Reads one colour for each character of the first line; an empty line gives an empty vector, as
// the row "only a code" expects.
std::vector<TColour> TestShowColourText::colours() const
{
    std::vector<TColour> result;
    for (int i = 0; i < int(field_->Line0().size()); ++i)
        result.push_back(field_->CharColour(i));
    return result;
}

// A failed QCOMPARE returns from this helper only: the test is marked as failed, but its remaining
// lines still run.
void TestShowColourText::verifyLeftClean() const
{
    QCOMPARE(field_->SelLength(), 0);
    QCOMPARE(field_->SelStart(), 0);
    QCOMPARE(field_->TypingColour(), BaseColour);
}

void TestShowColourText::showsCodedText_data()
{
    QTest::addColumn<const codedtext::CodedTextCase*>("row");
    for (const auto& row : codedtext::CodedTextCases)
        QTest::newRow(std::string(row.tag).c_str()) << &row;
}

void TestShowColourText::showsCodedText()
{
    QFETCH(const codedtext::CodedTextCase*, row);
    // A coloured text stands in the field before, as when records change.
    ShowColourText("`@Previous`!text", *field_);
    ShowColourText(std::string(row->coded), *field_);
    QCOMPARE(field_->Line0(), std::string(row->plain));
    QCOMPARE(field_->LineCount(), 1);
    // The span is copied into a vector so that QCOMPARE gets two values of one type.
    QCOMPARE(colours(), std::vector<TColour>(row->Colours().begin(), row->Colours().end()));
    verifyLeftClean();
}

void TestShowColourText::plainTextAfterColouredLeavesNoTrace_data()
{
    QTest::addColumn<std::string>("coloured");
    QTest::addColumn<std::string>("plain");

    QTest::newRow("same length") << std::string("`1He`4llo") << std::string("World");
    QTest::newRow("longer") << std::string("`9Hi") << std::string("Hello there");
    QTest::newRow("shorter") << std::string("`#Hello there") << std::string("Hi");
    // "`1" leaves no character to carry its colour, yet has a run at 0; the text shown next must
    // not pick that colour up.
    QTest::newRow("after an empty line") << std::string("`1") << std::string("Hello");
}

void TestShowColourText::plainTextAfterColouredLeavesNoTrace()
{
    QFETCH(std::string, coloured);
    QFETCH(std::string, plain);

    ShowColourText(coloured, *field_);
    verifyLeftClean();
    ShowColourText(plain, *field_);
    QCOMPARE(field_->Line0(), plain);
    QCOMPARE(colours(), std::vector<TColour>(plain.size(), BaseColour));
    verifyLeftClean();

    // What is typed at the caret is BaseColour as well.
    form_->Show();
    field_->SetFocus();
    // Without a modifier the key types a small x, and with the caret at 0 it lands before the
    // text.
    QTest::keyClick(WidgetOf(*field_), Qt::Key_X);
    QCOMPARE(field_->Line0(), "x" + plain);
    QCOMPARE(field_->CharColour(0), BaseColour);
}

// A record is shown twice in a row after every Next; whatever happened to
// the field in between, the second show leaves it as the first did.
void TestShowColourText::showingAgainPutsEverythingBack_data()
{
    // The number picks the case in the test's switch; 0 falls to the default, which leaves the
    // field alone.
    QTest::addColumn<int>("change");
    QTest::newRow("nothing") << 0;
    QTest::newRow("all selected") << 1;
    QTest::newRow("part selected") << 2;
    QTest::newRow("caret at the end, typing red") << 3;
    QTest::newRow("one character recoloured") << 4;
}

void TestShowColourText::showingAgainPutsEverythingBack()
{
    QFETCH(int, change);
    const std::string coded = "`4Red `9blue `@and red";
    ShowColourText(coded, *field_);
    // The first show is the yardstick here, not a list of expected colours; those are checked by
    // showsCodedText.
    const std::vector<TColour> first = colours();
    switch (change) {
    case 1: field_->SelectAll(); break;
    // Selects characters 2 to 6, "d blu", across the colour change at 4.
    case 2: field_->SetSelStart(2); field_->SetSelLength(5); break;
    // With nothing selected the colour applies to what is typed next, which is why verifyLeftClean
    // looks at TypingColour too.
    case 3: field_->SetSelStart(int(field_->Line0().size())); field_->SetSelColour(ClRed); break;
    // Character 3 is the blank after "Red", shown in the colour of code 4 before; it also stays
    // selected.
    case 4: field_->SetSelStart(3); field_->SetSelLength(1); field_->SetSelColour(ClNavy); break;
    default: break;
    }
    ShowColourText(coded, *field_);
    QCOMPARE(field_->Line0(), std::string("Red blue and red"));
    QCOMPARE(colours(), first);
    verifyLeftClean();
}

void TestShowColourText::fullTextShowsWhole()
{
    std::string full;
    // Small letters only, so no backtick can start a code and all 100 characters stay plain.
    for (int i = 0; i < 100; ++i)
        full += char('a' + i % 26);
    ShowColourText("`4Red first", *field_);
    ShowColourText(full, *field_);
    QCOMPARE(field_->Line0(), full);
    QCOMPARE(colours(), std::vector<TColour>(100, BaseColour));
    verifyLeftClean();

    // A full field of 100 characters, two codes among them.
    const std::string coloured = "`1" + full.substr(0, 48) + "`4" + full.substr(48, 48);
    ShowColourText(coloured, *field_);
    // The two codes take 4 of the 100 characters, which leaves 96 plain ones.
    QCOMPARE(field_->Line0(), full.substr(0, 96));
    std::vector<TColour> expected(48, codedtext::Navy);
    // resize keeps the 48 Navy entries and fills only the new ones, 48 to 95, with Maroon.
    expected.resize(96, codedtext::Maroon);
    QCOMPARE(colours(), expected);
    verifyLeftClean();
}

// Creates the application object that widgets need before any form is made.
QTEST_MAIN(TestShowColourText)
#include "tst_showcolourtext.moc"
