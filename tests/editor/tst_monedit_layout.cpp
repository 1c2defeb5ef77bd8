// The editor window as built: every control's kind, place, size, font,
// colours and visibility, the stacking and tab orders, the accessible names
// and the window's own properties.

#include "editor/Monedit.h"
#include "platform/qt/Fonts.h"
#include "platform/qt/TestAccess.h"
#include "roster/MonsterFile.h"
#include "tests/support/ScratchDir.h"

#include <QWidget>
#include <QtTest>

#include <memory>
#include <typeinfo>

namespace {

// 0x9D is 157, held in the lowest byte, which is the red one in a TColour.
constexpr TColour DarkRed157 = 0x0000009D;
// Marks a colour that control() leaves unchecked. It uses all 32 bits, so no colour made of three
// 8-bit channels can equal it.
constexpr TColour Unset = 0xFFFFFFFF;

const FontSpec SansSerif{"MS Sans Serif", 11};
const FontSpec Times{"Times New Roman", 19};
const FontSpec System{"System", 11, false, false, false, true};

// One row of the expected layout. A null font, an Unset colour or a null accessibleName means "not
// checked", not "must be absent", so a row with gaps says nothing about those properties.
struct ExpectedControl {
    const char* name;
    const char* kind;
    Bounds place;  // width and height 0: sized to the text
    const FontSpec* font;
    TColour colour;
    TColour fontColour;
    bool visible;
    const char* accessibleName;
};

// Bottom of the stacking order first.
const ExpectedControl Expected[] = {
    {"Background", "picture", {0, 0, 620, 428}, nullptr, Unset, Unset, true, nullptr},
    {"MonsterName", "label", {96, 198, 0, 0}, &Times, Unset, DarkRed157, true, nullptr},
    {"MonsterStrength", "label", {96, 294, 0, 0}, &Times, Unset, DarkRed157, true, nullptr},
    {"MonsterGold", "label", {96, 318, 0, 0}, &Times, Unset, DarkRed157, true, nullptr},
    {"MonsterWeapon", "label", {96, 270, 0, 0}, &Times, Unset, DarkRed157, true, nullptr},
    {"MonsterEP", "label", {96, 246, 0, 0}, &Times, Unset, DarkRed157, true, nullptr},
    {"MonsterHP", "label", {96, 222, 0, 0}, &Times, Unset, DarkRed157, true, nullptr},
    {"MonsterDeath", "label", {96, 342, 0, 0}, &Times, Unset, DarkRed157, true, nullptr},
    {"LevelNO", "label", {56, 24, 0, 0}, &SansSerif, Unset, DarkRed157, true, nullptr},
    {"Level", "label", {89, 24, 0, 0}, &SansSerif, ClBlack, ClRed, true, nullptr},
    {"RecordNumber", "label", {4, 8, 0, 0}, &SansSerif, Unset, DarkRed157, true, nullptr},
    {"Quit", "picture", {198, 126, 201, 29}, nullptr, Unset, Unset, true, "Quit without saving"},
    {"QuitandSave", "picture", {198, 94, 201, 29}, nullptr, Unset, Unset, true, "Quit & Save"},
    {"Next", "picture", {302, 158, 97, 29}, nullptr, Unset, Unset, true, "Next"},
    {"Previous", "picture", {198, 158, 97, 29}, nullptr, Unset, Unset, true, "Previous"},
    {"DefaultMonster", "picture", {416, 126, 187, 29}, nullptr, Unset, Unset, true, "Restore Default (this monster)"},
    {"AllDefault", "picture", {416, 158, 187, 29}, nullptr, Unset, Unset, true, "Restore Default (all monsters)"},
    {"SaveLine", "line", {198, 122, 201, 1}, nullptr, Unset, Unset, false, nullptr},
    {"QuitLine", "line", {198, 154, 201, 1}, nullptr, Unset, Unset, false, nullptr},
    {"PreviousLine", "line", {198, 187, 97, 1}, nullptr, Unset, Unset, false, nullptr},
    {"NextLine", "line", {302, 187, 97, 1}, nullptr, Unset, Unset, false, nullptr},
    {"onedef", "line", {416, 154, 187, 1}, nullptr, Unset, Unset, false, nullptr},
    {"alldef", "line", {416, 187, 187, 1}, nullptr, Unset, Unset, false, nullptr},
    {"About", "label", {392, 368, 233, 65}, nullptr, Unset, Unset, true, nullptr},
    {"Hit_Points", "edit", {204, 225, 394, 18}, &System, ClBlack, ClGreen, true, "Hit Points"},
    {"Exp_Points", "edit", {204, 249, 394, 18}, &System, ClBlack, ClGreen, true, "Experience"},
    {"Strength", "edit", {204, 297, 394, 18}, &System, ClBlack, ClGreen, true, "Strength"},
    {"Gold", "edit", {204, 321, 394, 18}, &System, ClBlack, ClGreen, true, "Gold"},
    {"RecNo", "edit", {89, 8, 21, 13}, &SansSerif, ClBlack, ClRed, true, "Monster Number"},
    {"Name", "rich", {204, 201, 394, 18}, &System, ClBlack, ClGreen, true, "Name"},
    {"Weapon", "rich", {204, 273, 394, 18}, &System, ClBlack, ClGreen, true, "Weapon"},
    {"Death", "rich", {204, 345, 394, 18}, &System, ClBlack, ClGreen, true, "Death String"},
    {"TabSave", "edit", {636, 112, 33, 19}, nullptr, ClBlack, Unset, true, "Quit & Save"},
    {"Tabnosave", "edit", {636, 144, 33, 19}, nullptr, ClBlack, Unset, true, "Quit without saving"},
    {"TabPrevious", "edit", {636, 176, 17, 19}, nullptr, ClBlack, Unset, true, "Previous"},
    {"TabNext", "edit", {636, 200, 17, 19}, nullptr, ClBlack, Unset, true, "Next"},
    {"TabOnemon", "edit", {676, 176, 37, 19}, nullptr, ClBlack, Unset, true, "Restore Default (this monster)"},
    {"TabAllmon", "edit", {676, 200, 37, 19}, nullptr, ClBlack, Unset, true, "Restore Default (all monsters)"},
};

// Differs from the stacking order: RecNo comes first, then the six Tab edits, then the monster's
// own fields. A control left out of this list must refuse the focus, which tabOrder() checks too.
const char* const ExpectedTabOrder[] = {
    "RecNo", "TabSave", "Tabnosave", "TabPrevious", "TabNext", "TabOnemon", "TabAllmon",
    "Name", "Hit_Points", "Exp_Points", "Weapon", "Strength", "Gold", "Death",
};

// Finds the wrapper class by trying each cast in turn. A class outside the five gives "other",
// which no row of the table uses, so such a control fails the comparison instead of slipping
// through.
const char* KindOf(Control& control)
{
    if (dynamic_cast<Picture*>(&control))
        return "picture";
    if (dynamic_cast<Label*>(&control))
        return "label";
    if (dynamic_cast<LineShape*>(&control))
        return "line";
    if (dynamic_cast<Edit*>(&control))
        return "edit";
    if (dynamic_cast<RichEdit*>(&control))
        return "rich";
    return "other";
}

// Brings a palette colour into the TColour form the table uses. Alpha is dropped, so two colours
// that differ only in opacity compare equal.
TColour ColourOf(const QColor& c)
{
    return RGBColour(c.red(), c.green(), c.blue());
}

}  // namespace

// QtTest runs the slots in the order declared here, and each _data slot supplies the rows for the
// slot of the same name. All tests share one editor, so a test that changes its state has to put
// it back for those that follow.
class TestMoneditLayout : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void control_data();
    void control();
    void stackingOrder();
    void tabOrder();
    void proxiesTakeTheFocusOutsideTheClientArea();
    void texts_data();
    void texts();
    void window();

private:
    // Declared before editor_, so it is constructed first and destroyed last: the directory
    // outlives the window.
    ScratchDir scratch_{ScratchDir::Use::AsCurrent};
    // Held by pointer because the window may be built only after initTestCase() has saved the
    // roster; a plain member would be built along with the test object, before that.
    std::unique_ptr<TMonedit> editor_;
};

// Order matters here: the directory is checked, then the roster is saved, then the editor is built
// and finds it. If the check fails, QVERIFY returns at once and QtTest runs none of the tests, so
// none of them meets a null editor_.
void TestMoneditLayout::initTestCase()
{
    QVERIFY(scratch_.IsValid());
    SaveRoster(TMonsterRoster{});  // an empty file: no warning at start-up
    editor_ = std::make_unique<TMonedit>();
}

void TestMoneditLayout::cleanupTestCase()
{
    // Destroys the window while scratch_ still exists. If the set-up failed, the pointer is null
    // and reset() does nothing.
    editor_.reset();
}

void TestMoneditLayout::control_data()
{
    // Carries only the index, so ExpectedControl needs no registration with Qt's meta-type system.
    // The column type must match the QFETCH in control().
    QTest::addColumn<int>("row");
    for (int i = 0; i < int(std::size(Expected)); ++i)
        QTest::newRow(Expected[i].name) << i;
}

void TestMoneditLayout::control()
{
    QFETCH(int, row);
    const ExpectedControl& expected = Expected[row];
    Control* found = nullptr;
    for (Control* c : editor_->Controls())
        if (c->Name() == expected.name)
            found = c;
    // Ends this row before the pointer is used; the other rows still run.
    QVERIFY(found);
    // QCOMPARE compares two C strings by content, not by address.
    QCOMPARE(KindOf(*found), expected.kind);

    const Bounds b = found->GetBounds();
    QCOMPARE(b.left, expected.place.left);
    QCOMPARE(b.top, expected.place.top);
    // Text-sized controls depend on the fonts of the machine, so only their corner is fixed.
    // MonsterName must sit at 96, 198 with any positive size, while Background must be exactly 620
    // by 428.
    if (expected.place.width != 0) {
        QCOMPARE(b.width, expected.place.width);
        QCOMPARE(b.height, expected.place.height);
    } else {
        QVERIFY(b.width > 0 && b.height > 0);
    }

    const QWidget* w = WidgetOf(*found);
    if (expected.font) {
        // The expected font goes through ToQFont as well, and then only family, pixel size and
        // pitch are compared, so other attributes such as weight are not covered.
        const QFont want = ToQFont(*expected.font);
        QCOMPARE(w->font().family(), want.family());
        QCOMPARE(w->font().pixelSize(), want.pixelSize());
        QCOMPARE(w->font().fixedPitch(), want.fixedPitch());
    }
    if (expected.colour != Unset)
        QCOMPARE(ColourOf(w->palette().color(QPalette::Base)), expected.colour);
    if (expected.fontColour != Unset) {
        // Qt labels draw their text with WindowText and edits with Text. Requiring the colour in
        // both roles lets one check serve either kind.
        QCOMPARE(ColourOf(w->palette().color(QPalette::WindowText)), expected.fontColour);
        QCOMPARE(ColourOf(w->palette().color(QPalette::Text)), expected.fontColour);
    }
    QCOMPARE(found->Visible(), expected.visible);
    if (expected.accessibleName)
        QCOMPARE(w->accessibleName(), QString::fromLatin1(expected.accessibleName));
}

void TestMoneditLayout::stackingOrder()
{
    // Controls() lists them bottom first, and so do their widgets.
    const auto& controls = editor_->Controls();
    // Must come before the loop, which indexes Expected by the position in Controls(); with more
    // controls than rows it would read past the end of the table.
    QCOMPARE(controls.size(), std::size(Expected));
    QWidget* form = WidgetOf(*editor_);
    int lastIndex = -1;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        QCOMPARE(controls[i]->Name(), std::string(Expected[i].name));
        // The index below is looked up among the form's direct children, so a widget with another
        // parent would have none.
        QCOMPARE(WidgetOf(*controls[i])->parentWidget(), form);
        const int index = int(form->children().indexOf(WidgetOf(*controls[i])));
        // Later children of a widget are stacked above earlier ones. The indices need only rise,
        // as the form may have other children in between: 0, 2, 3 passes, 0, 3, 2 fails at the
        // third. Starting from -1 also rejects a widget that is not found.
        QVERIFY2(index > lastIndex, Expected[i].name);
        lastIndex = index;
    }
}

void TestMoneditLayout::tabOrder()
{
    const auto& order = editor_->TabOrder();
    QCOMPARE(order.size(), std::size(ExpectedTabOrder));
    for (std::size_t i = 0; i < order.size(); ++i) {
        QCOMPARE(order[i]->Name(), std::string(ExpectedTabOrder[i]));
        QVERIFY(order[i]->TakesFocus());
    }
    // The table has 38 controls and 14 of them are in the tab order; the other 24, the labels,
    // pictures and lines, must refuse the focus.
    for (Control* c : editor_->Controls())
        if (std::find(order.begin(), order.end(), c) == order.end())
            QVERIFY2(!c->TakesFocus(), c->Name().c_str());
}

// The pictures take no focus, so these edits stand in for them in the tab order, under the same
// accessible names: TabSave and QuitandSave are both "Quit & Save".
void TestMoneditLayout::proxiesTakeTheFocusOutsideTheClientArea()
{
    for (Edit* proxy : {&editor_->TabSave, &editor_->Tabnosave, &editor_->TabPrevious, &editor_->TabNext,
                        &editor_->TabOnemon, &editor_->TabAllmon}) {
        // 620 is the window's fixed width, so an edit starting there or further right is wholly
        // out of view. The leftmost ones start at 636.
        QVERIFY(proxy->GetBounds().left >= 620);
        QVERIFY(proxy->ReadOnly());
        proxy->SetFocus();
        QVERIFY2(proxy->Focused(), proxy->Name().c_str());
    }
    // Hands the focus back to the first control in the tab order, since the editor is shared with
    // the tests after this one.
    editor_->RecNo.SetFocus();
}

void TestMoneditLayout::texts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("text");
    // Labels: no length.
    QTest::newRow("MonsterName") << "MonsterName" << -1 << "Name";
    QTest::newRow("MonsterStrength") << "MonsterStrength" << -1 << "Strength";
    QTest::newRow("MonsterGold") << "MonsterGold" << -1 << "Gold";
    QTest::newRow("MonsterWeapon") << "MonsterWeapon" << -1 << "Weapon";
    QTest::newRow("MonsterEP") << "MonsterEP" << -1 << "Experience";
    QTest::newRow("MonsterHP") << "MonsterHP" << -1 << "Hit Points";
    QTest::newRow("MonsterDeath") << "MonsterDeath" << -1 << "Death String";
    QTest::newRow("LevelNO") << "LevelNO" << -1 << "Level :";
    // From here on, the values are those the editor holds when built on the empty roster from
    // initTestCase(), as with the 1 here and in RecNo and the 0 in the number fields.
    QTest::newRow("Level") << "Level" << -1 << "1";
    QTest::newRow("RecordNumber") << "RecordNumber" << -1 << "Monster Number :";
    QTest::newRow("About") << "About" << -1 << "";
    QTest::newRow("Hit_Points") << "Hit_Points" << 10 << "0";
    QTest::newRow("Exp_Points") << "Exp_Points" << 10 << "0";
    QTest::newRow("Strength") << "Strength" << 10 << "0";
    QTest::newRow("Gold") << "Gold" << 10 << "0";
    QTest::newRow("RecNo") << "RecNo" << 0 << "1";
    QTest::newRow("Name") << "Name" << 60 << "";
    QTest::newRow("Weapon") << "Weapon" << 60 << "";
    QTest::newRow("Death") << "Death" << 100 << "";
    // The texts of these edits lie outside the visible area and are pinned as they stand, not
    // derived from the control names: four share one text and TabOnemon is empty.
    QTest::newRow("TabSave") << "TabSave" << 0 << "TabSave";
    QTest::newRow("Tabnosave") << "Tabnosave" << 0 << "TabSave";
    QTest::newRow("TabPrevious") << "TabPrevious" << 0 << "TabSave";
    QTest::newRow("TabNext") << "TabNext" << 0 << "TabSave";
    QTest::newRow("TabOnemon") << "TabOnemon" << 0 << "";
    QTest::newRow("TabAllmon") << "TabAllmon" << 0 << "TabAllmon";
}

void TestMoneditLayout::texts()
{
    QFETCH(QString, name);
    QFETCH(int, maxLength);
    QFETCH(QString, text);
    Control* found = nullptr;
    for (Control* c : editor_->Controls())
        if (c->Name() == name.toStdString())
            found = c;
    QVERIFY(found);
    // The control's class picks the accessors. For a label maxLength is not read, so its -1 is
    // only a filler.
    if (auto* label = dynamic_cast<Label*>(found)) {
        QCOMPARE(QString::fromStdString(label->Caption()), text);
    } else if (auto* edit = dynamic_cast<Edit*>(found)) {
        QCOMPARE(edit->MaxLength(), maxLength);
        QCOMPARE(QString::fromStdString(edit->Text()), text);
    } else {
        // A reference cast throws std::bad_cast on any other class, so a row naming a picture or a
        // line would fail here, not pass unchecked.
        auto& rich = dynamic_cast<RichEdit&>(*found);
        QCOMPARE(rich.MaxLength(), maxLength);
        QCOMPARE(QString::fromStdString(rich.Line0()), text);
    }
}

void TestMoneditLayout::window()
{
    QWidget* w = WidgetOf(*editor_);
    QCOMPARE(QString::fromStdString(editor_->Caption()), QStringLiteral("Varnholt Monster Editor 1.02 for Windows '95"));
    QCOMPARE(w->size(), QSize(620, 428));
    // Equal minimum and maximum sizes are what keep the user from resizing the window; the missing
    // maximise button below goes with that.
    QCOMPARE(w->minimumSize(), QSize(620, 428));
    QCOMPARE(w->maximumSize(), QSize(620, 428));
    QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(w->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(w->windowFlags() & Qt::WindowCloseButtonHint);
    QCOMPARE(ColourOf(w->palette().color(QPalette::Window)), ClBlack);
    QCOMPARE(WidgetOf(editor_->About)->cursor().shape(), Qt::WhatsThisCursor);
}

// Creates the QApplication before the test object, as widgets need one. The .moc include has to
// follow because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestMoneditLayout)
#include "tst_monedit_layout.moc"
