// The picture commands and their focus proxies, driven by real key and
// mouse events and answered as a person would: Tab over the proxies and
// their highlight lines, Enter on each proxy, saving, quitting with and
// without the question, restoring one or all monsters, the About box, a
// save that the file refuses, and the question before replacing a file that
// exists but could not be opened at start-up (no read permission, a FIFO) or
// that another program changed since, and a save that waits for the writer
// lock that another program holds.
// The permission cases run in a child copy of this test as an unprivileged
// user when the suite runs as root.

#include "about/AboutMON.h"
#include "platform/ErrorHandler.h"
#include "platform/core/WriterLock.h"
#include "platform/qt/TestAccess.h"
#include "roster/MonsterFile.h"
#include "roster/StockMonsters.h"
#include "tests/editor/SampleRoster.h"
#include "tests/editor/ScratchEditor.h"
#include "tests/support/BeepCounter.h"
#include "tests/support/BoxAnswerer.h"
#include "tests/support/UserInput.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QTimer>
#include <QtTest>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The cases share one pattern: build a ScratchEditor in a directory of its own, arm a BoxAnswerer
// and a BeepCounter, press keys or click pictures, then compare the focus, the roster in memory
// and the bytes of the monster file. The answerer has to exist before the action, since a box
// comes up in the middle of it. A typed value reaches the roster only when its field is left or
// takes Enter, so many checks turn on whether a command moves the focus. Cases that depend on file
// permissions start themselves again through RunAsNobody when the user is root.
constexpr uid_t Nobody = 65534;

// These texts are compared with the shown box character for character, so a change of wording in
// the editor has to be made here as well, down to the blanks and the spelling.
const char* const QuitQuestion = "Are you sure you want to quit without saving?";
const char* const RestoreOneQuestion = "Are you sure you want to restore this monster to default?";
const char* const RestoreAllQuestion = "Are you sure you want to restore ALL monsters to thier VARN default settings?";
const char* const MissingFileWarning = "Could not find Vmobs.dat !!!  Initializing default Monsters.";
const char* const UnreadFileQuestion =
    "Vmobs.dat exists but could not be read. Saving will replace it with the monsters shown here. Save anyway?";
const char* const ChangedFileQuestion =
    "Vmobs.dat has been changed by another program since it was read. Saving will replace those changes with the "
    "monsters shown here. Save anyway?";
// The holder, this test program, is named.
const QString BusyFileError = QStringLiteral("Another program (tst_moncommands, process %1) is writing vmobs.dat; "
                                             "nothing was saved. Try again when it has finished.")
                                  .arg(::getpid());

// Pairs a proxy with the highlight line that shows while the proxy has the focus. Both are control
// names as ScratchEditor looks them up, not captions.
struct ProxyStop {
    const char* proxy;
    const char* line;
};

// The proxies in tab order, with their lines.
const ProxyStop Proxies[] = {
    {"TabSave", "SaveLine"},   {"Tabnosave", "QuitLine"}, {"TabPrevious", "PreviousLine"},
    {"TabNext", "NextLine"},   {"TabOnemon", "onedef"},   {"TabAllmon", "alldef"},
};

// Turns the editor's std::string texts into QString, so that QCOMPARE can compare them with
// QString values and print both sides when they differ.
QString Q(const std::string& text) { return QString::fromStdString(text); }

// Compares the texts and numbers only. SameMonster is stricter: it also compares the characters
// left behind the end of a text, which say nothing about whether a monster has its stock values.
bool IsStock(const TMonster& m, int number)
{
    // Monsters are numbered from 1 and the stock table is indexed from 0, so monster 131 is entry
    // 130. The number has to be at least 1.
    const StockMonster& s = StockMonsters()[std::size_t(number - 1)];
    return m.Name.Text() == s.Name && m.Weapon.Text() == s.Weapon && m.Death.Text() == s.Death &&
           m.Strength == s.Strength && m.Gold == s.Gold && m.ExpPoints == s.ExpPoints &&
           m.HitPoints == s.HitPoints;
}

// Runs one test function of this program again in a child, as the
// unprivileged user, from a copy of the program that user can reach.
QString RunAsNobody(const char* testFunction)
{
    // Holds the copied program and serves as the child's HOME and working directory. Mode 0755
    // lets another user enter it, and the chown below makes the child its owner so that it can
    // create files there. It is declared before the process, so it is removed only after the
    // process object is gone.
    const ScratchDir home;
    ::chmod(QFile::encodeName(home.Path()), 0755);
    const QString copy = home.Path(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    if (!QFile::copy(QCoreApplication::applicationFilePath(), copy)
        || ::chown(QFile::encodeName(home.Path()), Nobody, Nobody) != 0)
        return "cannot prepare the child";
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The variable names a runtime directory that belongs to the parent's user, which the child
    // could not use.
    env.remove("XDG_RUNTIME_DIR");
    // The leak checker's suppressions may lie in a tree the child cannot read.
    QStringList leakOptions = env.value("LSAN_OPTIONS").split(':', Qt::SkipEmptyParts);
    // Only the suppressions entry is rewritten; the others pass through as they are. With
    // "suppressions=/src/a.supp:verbosity=1" the file is copied to lsan.supp in the child's home,
    // and the list becomes "suppressions=HOME/lsan.supp:verbosity=1", HOME standing for that
    // directory.
    for (QString& option : leakOptions) {
        if (!option.startsWith("suppressions="))
            continue;
        const QString reachable = home.Path() + "/lsan.supp";
        QFile::copy(option.mid(int(qstrlen("suppressions="))), reachable);
        option = "suppressions=" + reachable;
    }
    // With LSAN_OPTIONS unset or empty the list is empty, and the child's environment is left
    // without a rewritten value.
    if (!leakOptions.isEmpty())
        env.insert("LSAN_OPTIONS", leakOptions.join(':'));
    env.insert("HOME", home.Path());
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(home.Path());
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The arguments go to setpriv as a list, without a shell, so a test name with blanks and
    // commas in it arrives as one argument. Root's supplementary groups are dropped too, as they
    // could still open files to the child. In the child geteuid() is no longer 0, so the test
    // function runs its real body there and does not start another child.
    child.start("setpriv", {QStringLiteral("--reuid=%1").arg(Nobody), QStringLiteral("--regid=%1").arg(Nobody),
                            "--clear-groups", copy, testFunction});
    // The limit is two minutes. A child that could not be started also ends up here, because
    // waitForFinished then returns false. The exit status is tested before the exit code, which
    // has a meaning only after a normal exit. The child's merged output becomes the failure
    // message.
    if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return "child failed:\n" + QString::fromLocal8Bit(child.readAll());
    // An empty string means success; the callers hand anything else to QVERIFY2 as the reason.
    return {};
}

}  // namespace

// Qt Test finds the private slots by name and runs them in the order of declaration; a slot ending
// in _data supplies the rows for the slot of the same name without it. Two slots also pass their
// own name as a string to RunAsNobody, so renaming one of them means changing that string too, or
// the child will not find its test.
class TestMonCommands : public QObject {
    Q_OBJECT

private slots:
    void tabVisitsTheProxiesShowingOneLineAtATime();
    void enterOnAProxyRunsItsCommand_data();
    void enterOnAProxyRunsItsCommand();
    void otherKeysOnAProxyDoNothing_data();
    void otherKeysOnAProxyDoNothing();
    void clickLeavesTheFocusOnItsProxy_data();
    void clickLeavesTheFocusOnItsProxy();
    void holdingEnterOnNextStepsAndWraps();
    void quitAndSaveStoresThePendingEdit();
    void quitAndSaveGoesOnPastAFieldThatDoesNotConvert();
    void quitQuestion_data();
    void quitQuestion();
    void quitAnsweredNoAsksAgainOnEnter();
    void restore_data();
    void restore();
    void restoreWhileATypedNumberIsPendingRestoresCurrent();
    void aboutBoxLeavesEditingWhereItWas();
    void readOnlyFileKeepsEditsAndTheQuestion();
    void existingUnreadFileAsksBeforeSave_data();
    void existingUnreadFileAsksBeforeSave();
    void fileChangedSinceStartAsksBeforeSave_data();
    void fileChangedSinceStartAsksBeforeSave();
    void saveWaitsForTheWriterLock();
    void saveWithoutTheWriterLockSaysSo();
};

void TestMonCommands::tabVisitsTheProxiesShowingOneLineAtATime()
{
    ScratchEditor editor;
    BoxAnswerer noBoxExpected(BoxAnswerer::CloseButton);
    QCOMPARE(editor.FocusedName(), QString("RecNo"));
    // Starting from RecNo, the Tab comes before the check, so the first round already expects
    // TabSave. Comparing the whole list of visible lines also proves that the line of the previous
    // stop has gone.
    for (const ProxyStop& stop : Proxies) {
        editor.Press("\t");
        QCOMPARE(editor.FocusedName(), QString(stop.proxy));
        QCOMPARE(editor.VisibleLines(), QStringList{stop.line});
        const Edit& proxy = editor.Get<Edit>(stop.proxy);
        // Tabbing into a proxy must leave the caret at the start with nothing selected.
        QCOMPARE(proxy.SelStart(), 0);
        QCOMPARE(proxy.SelLength(), 0);
    }
    editor.Press("\t");
    QCOMPARE(editor.FocusedName(), QString("Name"));
    QCOMPARE(editor.VisibleLines(), QStringList{});

    // The focus is on Name now, so Shift+Tab meets the proxies in reverse, from TabAllmon to
    // TabSave, before it gets back to RecNo.
    for (auto stop = std::rbegin(Proxies); stop != std::rend(Proxies); ++stop) {
        editor.Press("\x02");
        QCOMPARE(editor.FocusedName(), QString(stop->proxy));
        QCOMPARE(editor.VisibleLines(), QStringList{stop->line});
    }
    editor.Press("\x02");
    QCOMPARE(editor.FocusedName(), QString("RecNo"));
    QCOMPARE(editor.VisibleLines(), QStringList{});
    // Passing over the proxies must run none of their commands: no question came up and the record
    // shown is still the first.
    QCOMPARE(noBoxExpected.Count(), 0);
    QCOMPARE(editor->Current, 1);
}

void TestMonCommands::enterOnAProxyRunsItsCommand_data()
{
    QTest::addColumn<QString>("proxy");
    QTest::addColumn<int>("answer");  // to the question, if one comes
    QTest::addColumn<QString>("question");
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("saved");

    // Stands in the rows where no box is expected. The test then requires a count of zero, so this
    // answer is not meant to be used.
    const int none = BoxAnswerer::CloseButton;
    QTest::newRow("TabSave") << "TabSave" << none << "" << 1 << false << true;
    QTest::newRow("Tabnosave") << "Tabnosave" << int(BoxAnswerer::ClickYes) << QuitQuestion << 1 << false << false;
    // The window starts at monster 1, so Previous wraps round to 131, while Next in the row below
    // simply goes to 2.
    QTest::newRow("TabPrevious") << "TabPrevious" << none << "" << 131 << true << false;
    QTest::newRow("TabNext") << "TabNext" << none << "" << 2 << true << false;
    QTest::newRow("TabOnemon") << "TabOnemon" << int(BoxAnswerer::ClickNo) << RestoreOneQuestion << 1 << true
                               << false;
    QTest::newRow("TabAllmon") << "TabAllmon" << int(BoxAnswerer::ClickNo) << RestoreAllQuestion << 1 << true
                               << false;
}

void TestMonCommands::enterOnAProxyRunsItsCommand()
{
    QFETCH(QString, proxy);
    QFETCH(int, answer);
    QFETCH(QString, question);
    QFETCH(int, current);
    QFETCH(bool, open);
    QFETCH(bool, saved);
    ScratchEditor editor;
    // Puts a difference between the roster and the file before the command runs. Without it the
    // saving row could not tell a written file from an untouched one.
    editor->Monsters[1].Gold = 4242;  // an edit already in the roster
    editor.Get<Edit>(proxy).SetFocus();
    BeepCounter beeps;
    BoxAnswerer answers(static_cast<BoxAnswerer::Action>(answer));

    editor.Press("\r");
    // An empty question column means that no box may come. The same number serves for the beeps,
    // since a question sounds one beep and the commands without a question sound none.
    const int asked = question.isEmpty() ? 0 : 1;
    QCOMPARE(answers.Count(), asked);
    if (asked)
        QCOMPARE(Q(answers.Seen().text), question);
    QCOMPARE(beeps.Count(), asked);
    QCOMPARE(editor->Current, current);
    QCOMPARE(editor->Visible(), open);
    if (open)
        QCOMPARE(editor.FocusedName(), proxy);
    // In the rows that do not save, the file must keep its bytes although the roster holds 4242.
    if (saved)
        QCOMPARE(editor.FileRoster()[1].Gold, 4242);
    else
        QVERIFY(editor.FileBytes() == editor.FileBytesAtStart());
}

void TestMonCommands::otherKeysOnAProxyDoNothing_data()
{
    QTest::addColumn<QString>("proxy");
    QTest::addColumn<QString>("line");
    for (const ProxyStop& stop : Proxies)
        QTest::newRow(stop.proxy) << stop.proxy << stop.line;
}

void TestMonCommands::otherKeysOnAProxyDoNothing()
{
    QFETCH(QString, proxy);
    QFETCH(QString, line);
    ScratchEditor editor;
    Edit& field = editor.Get<Edit>(proxy);
    const std::string text = field.Text();
    field.SetFocus();
    BeepCounter beeps;
    BoxAnswerer noBoxExpected(BoxAnswerer::CloseButton);

    // Sends Esc, a blank, a, Z, 5, Backspace and a backquote. The blank after \x1b also ends the
    // escape: a hexadecimal escape takes in all hex digits that follow, so an "a" directly behind
    // it would become part of the number.
    editor.Press("\x1b aZ5\b`");
    QCOMPARE(noBoxExpected.Count(), 0);
    QCOMPARE(beeps.Count(), 0);
    QVERIFY(editor->Visible());
    QCOMPARE(editor.FocusedName(), proxy);
    QCOMPARE(editor.VisibleLines(), QStringList{line});
    QCOMPARE(field.Text(), text);
    QCOMPARE(editor->Current, 1);
    QCOMPARE(Q(editor->RecNo.Text()), "1");
    // A fresh EditingRoster is the expected value, so a key that reached any record, not just the
    // current one, would show.
    QVERIFY(SameRoster(editor->Monsters, EditingRoster()));
}

// The two restore pictures have no row here because they leave the focus where it was, which
// restore() checks.
void TestMonCommands::clickLeavesTheFocusOnItsProxy_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("proxy");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("answer");  // to the question, if one comes

    const int none = BoxAnswerer::CloseButton;
    QTest::newRow("QuitandSave") << "QuitandSave" << "TabSave" << "SaveLine" << none;
    // Answered with No so that the window stays open with the focus on the proxy.
    QTest::newRow("Quit") << "Quit" << "Tabnosave" << "QuitLine" << int(BoxAnswerer::ClickNo);
    QTest::newRow("Previous") << "Previous" << "TabPrevious" << "PreviousLine" << none;
    QTest::newRow("Next") << "Next" << "TabNext" << "NextLine" << none;
}

void TestMonCommands::clickLeavesTheFocusOnItsProxy()
{
    QFETCH(QString, picture);
    QFETCH(QString, proxy);
    QFETCH(QString, line);
    QFETCH(int, answer);
    ScratchEditor editor;
    // Starts on a field that is no proxy, so the focus found later must have been moved by the
    // click.
    editor->Weapon.SetFocus();
    BoxAnswerer answers(static_cast<BoxAnswerer::Action>(answer));
    ClickControl(editor.Get<Picture>(picture));
    QCOMPARE(editor.FocusedName(), proxy);
    QCOMPARE(editor.VisibleLines(), QStringList{line});
}

void TestMonCommands::holdingEnterOnNextStepsAndWraps()
{
    ScratchEditor editor;
    // Two steps back from monster 1 give 131 and then 130, so that the held key crosses the end of
    // the list on its second step.
    ClickControl(editor->Previous);
    ClickControl(editor->Previous);
    QCOMPARE(editor->Current, 130);
    editor->TabNext.SetFocus();

    QWidget* proxy = WidgetOf(editor->TabNext);
    struct Step {
        int current;
        const char* level;
    };
    // Starting at 130, the steps lead to 131, then wrap to 1, 2 and 3. The level caption has to
    // follow at once, from "12" back to "1".
    const Step steps[] = {{131, "12"}, {1, "1"}, {2, "1"}, {3, "1"}};
    bool repeat = false;
    for (const Step& step : steps) {
        // sendEvent returns only after the widget has handled the event, so the result can be
        // checked after every step. Only the first press is a fresh one; the others carry the
        // auto-repeat flag, with no release in between.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r", repeat);
        QCoreApplication::sendEvent(proxy, &press);
        repeat = true;  // the key stays down: the rest are repeats
        QCOMPARE(editor->Current, step.current);
        QCOMPARE(Q(editor->RecNo.Text()), QString::number(step.current));
        QCOMPARE(Q(editor->Level.Caption()), step.level);
    }
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, "\r");
    QCoreApplication::sendEvent(proxy, &release);
    QCOMPARE(editor.FocusedName(), QString("TabNext"));
    QCOMPARE(editor.VisibleLines(), QStringList{"NextLine"});
}

void TestMonCommands::quitAndSaveStoresThePendingEdit()
{
    ScratchEditor editor;
    BeepCounter beeps;
    BoxAnswerer noBoxExpected(BoxAnswerer::CloseButton);
    editor->Name.SetFocus();
    editor.Press("Z");
    // The typed letter is in the field only. The click below moves the focus to TabSave, and
    // leaving Name is what stores it.
    QCOMPARE(editor->Monsters[1].Name.Text(), std::string("`4Red`2Orc"));

    ClickControl(editor->QuitandSave);
    QVERIFY(!editor->Visible());
    QCOMPARE(noBoxExpected.Count(), 0);
    QCOMPARE(beeps.Count(), 0);
    TMonsterRoster expected = EditingRoster();
    // The new name is assigned over the old one in an equal roster, because SameRoster also
    // compares the characters behind the end of a text.
    expected[1].Name.Assign("Z`4Red`2Orc");
    QVERIFY(SameRoster(editor.FileRoster(), expected));
}

void TestMonCommands::quitAndSaveGoesOnPastAFieldThatDoesNotConvert()
{
    ScratchEditor editor;
    editor->Monsters[2].Gold = 4242;
    editor->Gold.SetFocus();
    // Two answers for two boxes, used in order: the first box comes with the paste, the second
    // when Quit & Save makes the field try its text again.
    BoxAnswerer answers{BoxAnswerer::PressEnter, BoxAnswerer::PressEnter};
    SetClipboardText("abc");
    auto* line = qobject_cast<QLineEdit*>(WidgetOf(editor->Gold));
    // Selecting the whole text makes the paste replace the 9 instead of adding to it.
    line->selectAll();
    line->paste();
    QCOMPARE(answers.Count(), 1);

    ClickControl(editor->QuitandSave);
    QCOMPARE(answers.Count(), 2);
    QCOMPARE(Q(answers.Seen(1).text), "'abc' is not a valid integer value");
    QVERIFY(!editor->Visible());
    const TMonsterRoster saved = editor.FileRoster();
    // The field that did not convert keeps its old 9, and the edit in record 2 still reaches the
    // file: one bad field must not hold back the save.
    QCOMPARE(saved[1].Gold, 9);
    QCOMPARE(saved[2].Gold, 4242);
}

void TestMonCommands::quitQuestion_data()
{
    QTest::addColumn<bool>("titleBar");  // the close button, or the Quit picture
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("open");

    QTest::newRow("picture, Yes") << false << int(BoxAnswerer::ClickYes) << false;
    QTest::newRow("picture, Enter") << false << int(BoxAnswerer::PressEnter) << false;
    QTest::newRow("picture, No") << false << int(BoxAnswerer::ClickNo) << true;
    QTest::newRow("picture, Esc") << false << int(BoxAnswerer::PressEscape) << true;
    // Closing the quit question without choosing a button counts as Yes here and the window goes,
    // whereas Esc counts as No. The restore questions treat a closed box as No.
    QTest::newRow("picture, box closed") << false << int(BoxAnswerer::CloseButton) << false;
    QTest::newRow("title bar, Yes") << true << int(BoxAnswerer::ClickYes) << false;
    QTest::newRow("title bar, No") << true << int(BoxAnswerer::ClickNo) << true;
    QTest::newRow("title bar, box closed") << true << int(BoxAnswerer::CloseButton) << false;
}

void TestMonCommands::quitQuestion()
{
    QFETCH(bool, titleBar);
    QFETCH(int, answer);
    QFETCH(bool, open);
    ScratchEditor editor;
    editor->Gold.SetFocus();
    editor.Press("1");  // 19, not stored yet
    BeepCounter beeps;
    BoxAnswerer answers(static_cast<BoxAnswerer::Action>(answer));

    if (titleBar)
        WidgetOf(editor.Window())->close();
    else
        ClickControl(editor->Quit);
    QCOMPARE(answers.Count(), 1);
    QCOMPARE(Q(answers.Seen().text), QuitQuestion);
    QCOMPARE(beeps.Count(), 1);
    QCOMPARE(editor->Visible(), open);
    QVERIFY(editor.FileBytes() == editor.FileBytesAtStart());
    if (!open)
        return;
    // The two ways of quitting differ in the focus. The title bar leaves it in Gold, so 19 stays
    // in the field and the roster still has 9. The Quit picture moves it to Tabnosave, and leaving
    // Gold stores the 19 even though the answer was No.
    if (titleBar) {
        QCOMPARE(editor.FocusedName(), QString("Gold"));
        QCOMPARE(Q(editor->Gold.Text()), "19");
        QCOMPARE(editor->Monsters[1].Gold, 9);
    } else {
        QCOMPARE(editor.FocusedName(), QString("Tabnosave"));
        QCOMPARE(editor.VisibleLines(), QStringList{"QuitLine"});
        QCOMPARE(editor->Monsters[1].Gold, 19);
    }
}

void TestMonCommands::quitAnsweredNoAsksAgainOnEnter()
{
    ScratchEditor editor;
    BeepCounter beeps;
    BoxAnswerer answers{BoxAnswerer::ClickNo, BoxAnswerer::ClickYes};
    ClickControl(editor->Quit);
    QVERIFY(editor->Visible());
    // After the No the focus rests on Tabnosave, so Enter runs the same command and brings the
    // question again.
    editor.Press("\r");
    QCOMPARE(answers.Count(), 2);
    QCOMPARE(Q(answers.Seen(1).text), QuitQuestion);
    QCOMPARE(beeps.Count(), 2);
    QVERIFY(!editor->Visible());
    QVERIFY(editor.FileBytes() == editor.FileBytesAtStart());
}

void TestMonCommands::restore_data()
{
    QTest::addColumn<bool>("all");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("restored");

    QTest::newRow("one, Yes") << false << int(BoxAnswerer::ClickYes) << true;
    QTest::newRow("one, Enter") << false << int(BoxAnswerer::PressEnter) << true;
    QTest::newRow("one, No") << false << int(BoxAnswerer::ClickNo) << false;
    QTest::newRow("one, Esc") << false << int(BoxAnswerer::PressEscape) << false;
    // Unlike the quit question, a closed box changes nothing here.
    QTest::newRow("one, box closed") << false << int(BoxAnswerer::CloseButton) << false;
    QTest::newRow("all, Yes") << true << int(BoxAnswerer::ClickYes) << true;
    QTest::newRow("all, No") << true << int(BoxAnswerer::ClickNo) << false;
    QTest::newRow("all, box closed") << true << int(BoxAnswerer::CloseButton) << false;
}

void TestMonCommands::restore()
{
    QFETCH(bool, all);
    QFETCH(int, answer);
    QFETCH(bool, restored);
    ScratchEditor editor;
    editor->Strength.SetFocus();
    editor.Press("1");  // 17, not stored yet
    BeepCounter beeps;
    BoxAnswerer answers(static_cast<BoxAnswerer::Action>(answer));

    ClickControl(all ? editor->AllDefault : editor->DefaultMonster);
    QCOMPARE(answers.Count(), 1);
    QCOMPARE(Q(answers.Seen().text), all ? RestoreAllQuestion : RestoreOneQuestion);
    QCOMPARE(beeps.Count(), 1);
    // A restore picture does not take the focus, so the typed 17 is still waiting in the Strength
    // field when the question is answered.
    QCOMPARE(editor.FocusedName(), QString("Strength"));
    QCOMPARE(editor->Current, 1);

    const TMonsterRoster before = EditingRoster();
    const StockMonster& stock = StockMonsters()[0];
    QCOMPARE(IsStock(editor->Monsters[1], 1), restored);
    // Records 2, 66 and 131 stand for the rest of the roster: the second, the middle and the last.
    // They become stock monsters only when all are restored.
    for (int n : {2, 66, 131})
        QCOMPARE(IsStock(editor->Monsters[n], n), restored && all);
    if (!restored)
        QVERIFY(SameRoster(editor->Monsters, before));
    // The field shows the name without its colour codes, so "`4Red`2Orc" reads "RedOrc".
    QCOMPARE(Q(editor->Name.Line0()), restored ? Q(std::string(stock.Name)) : "RedOrc");
    const std::int32_t strength = restored ? stock.Strength : 17;
    QCOMPARE(Q(editor->Strength.Text()), QString::number(strength));
    QCOMPARE(Q(editor->RecNo.Text()), "1");

    // Leaving Strength now is the real test of a restore. Had the field kept the typed 17, this
    // step would write it over the stock value just restored.
    editor->RecNo.SetFocus();  // the field stores what it shows
    QCOMPARE(editor->Monsters[1].Strength, strength);
    // A restore changes the roster in memory only; the file waits for a save.
    QVERIFY(editor.FileBytes() == editor.FileBytesAtStart());
}

void TestMonCommands::restoreWhileATypedNumberIsPendingRestoresCurrent()
{
    ScratchEditor editor;
    QCOMPARE(editor.FocusedName(), QString("RecNo"));
    // Selects the single digit 1, so that typing 5 gives "5" and not a number of two digits.
    editor->RecNo.SetSelStart(0);
    editor->RecNo.SetSelLength(1);
    editor.Press("5");
    // The typed number already brings up monster 5 while Current stays 1, so the record on view
    // and the current record differ at this point.
    QCOMPARE(Q(editor->Name.Line0()), "Sample name 5");
    QCOMPARE(editor->Current, 1);

    BoxAnswerer answers(BoxAnswerer::ClickYes);
    ClickControl(editor->DefaultMonster);
    QCOMPARE(answers.Count(), 1);
    QVERIFY(IsStock(editor->Monsters[1], 1));
    // The restore goes by Current and not by the number on view: record 1 becomes stock, record 5
    // keeps its values, and the window returns to 1.
    QVERIFY(SameMonster(editor->Monsters[5], EditingRoster()[5]));
    QCOMPARE(Q(editor->RecNo.Text()), "1");
    QCOMPARE(Q(editor->Name.Line0()), Q(std::string(StockMonsters()[0].Name)));

    // Leaving RecNo must not take up the 5 typed earlier, so Current has to stay 1.
    editor.Press("\t");
    QCOMPARE(editor->Current, 1);
}

void TestMonCommands::aboutBoxLeavesEditingWhereItWas()
{
    ScratchEditor editor;
    TAboutBox about;
    // The global pointer refers to a local object here. It is reset right after the click and
    // before the checks, since a failing check returns from the function and would leave it
    // pointing at a destroyed box.
    AboutBox = &about;
    editor->Gold.SetFocus();
    editor.Press("1");
    bool shown = false;
    // Set before the click, because the click returns only when the box has been closed. The timer
    // fires while the box is open, notes that it shows and presses Enter on its OK proxy.
    QTimer::singleShot(50, WidgetOf(about), [&] {
        shown = about.Visible();
        PressKey(about.OKtab, Qt::Key_Return);
    });
    ClickControl(editor->About);
    AboutBox = nullptr;
    QVERIFY(shown);
    QVERIFY(!about.Visible());
    QCOMPARE(editor.FocusedName(), QString("Gold"));
    QCOMPARE(Q(editor->Gold.Text()), "19");
    // Enter in the Gold field stores the 19, which shows that the edit survived the box.
    editor.Press("\r");
    QCOMPARE(editor->Monsters[1].Gold, 19);
}

void TestMonCommands::readOnlyFileKeepsEditsAndTheQuestion()
{
    // Root may write to a file of mode 0444, so the refusal can only be seen as another user.
    if (::geteuid() == 0) {
        const QString failure = RunAsNobody("readOnlyFileKeepsEditsAndTheQuestion");
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        return;
    }
    ScratchEditor editor;
    // The window has loaded the file already, so only the later save meets the missing write
    // permission.
    QVERIFY(::chmod(MonsterFile, 0444) == 0);
    editor->Gold.SetFocus();
    editor.Press("1");
    BeepCounter beeps;
    {
        BoxAnswerer answer(BoxAnswerer::PressEnter);
        ClickControl(editor->QuitandSave);
        QCOMPARE(answer.Count(), 1);
        QCOMPARE(Q(answer.Seen().text), "File access denied");
    }
    QVERIFY(editor->Visible());
    QCOMPARE(editor.FocusedName(), QString("TabSave"));
    QCOMPARE(editor.VisibleLines(), QStringList{"SaveLine"});
    // The click moved the focus off Gold, which stored the 19 before the save failed. The failure
    // must not undo that.
    QCOMPARE(editor->Monsters[1].Gold, 19);
    QVERIFY(editor.FileBytes() == editor.FileBytesAtStart());
    // The error box is silent, unlike the questions, so the two questions below account for both
    // beeps counted at the end.
    QCOMPARE(beeps.Count(), 0);

    // After a refused save both ways of quitting must still ask, as the edits have not been
    // written.
    for (const bool titleBar : {false, true}) {
        BoxAnswerer answer(BoxAnswerer::ClickNo);
        if (titleBar)
            WidgetOf(editor.Window())->close();
        else
            ClickControl(editor->Quit);
        QCOMPARE(answer.Count(), 1);
        QCOMPARE(Q(answer.Seen().text), QuitQuestion);
        QVERIFY(editor->Visible());
    }
    QCOMPARE(beeps.Count(), 2);
    QCOMPARE(editor->Monsters[1].Gold, 19);
}

void TestMonCommands::existingUnreadFileAsksBeforeSave_data()
{
    QTest::addColumn<QString>("kind");  // "file" (unreadable), "fifo" or "link" (dangling)
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("error");  // the box after Yes, "" for none
    QTest::addColumn<bool>("saved");
    QTest::newRow("unreadable file, Yes replaces it") << "file" << int(BoxAnswerer::ClickYes) << "" << true;
    QTest::newRow("unreadable file, No leaves it") << "file" << int(BoxAnswerer::ClickNo) << "" << false;
    QTest::newRow("unreadable file, close button leaves it") << "file" << int(BoxAnswerer::CloseButton) << "" << false;
    QTest::newRow("FIFO, Yes is refused") << "fifo" << int(BoxAnswerer::ClickYes) << "File access denied" << false;
    QTest::newRow("FIFO, No leaves it") << "fifo" << int(BoxAnswerer::ClickNo) << "" << false;
    QTest::newRow("dangling link, Yes is refused") << "link" << int(BoxAnswerer::ClickYes) << "File access denied" << false;
}

void TestMonCommands::existingUnreadFileAsksBeforeSave()
{
    if (::geteuid() == 0) {
        // Qt Test takes "function:row" as an argument and runs that row alone, so every row gets a
        // child of its own.
        const QByteArray row = QByteArray("existingUnreadFileAsksBeforeSave:") + QTest::currentDataTag();
        const QString failure = RunAsNobody(row.constData());
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        return;
    }
    QFETCH(QString, kind);
    QFETCH(int, action);
    QFETCH(QString, error);
    QFETCH(bool, saved);
    // A ScratchEditor would write a readable vmobs.dat first, so this case prepares the directory
    // by hand. It is declared before the editor and therefore outlives it.
    ScratchDir scratch(ScratchDir::Use::AsCurrent);
    const QByteArray unread(1000, 'x');
    if (kind == "fifo") {
        QCOMPARE(::mkfifo(MonsterFile, 0644), 0);
    } else if (kind == "link") {
        QCOMPARE(::mkdir("elsewhere", 0755), 0);
        QCOMPARE(::symlink("elsewhere/monsters.dat", MonsterFile), 0);
    } else {
        QFile file(MonsterFile);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(unread) == unread.size());
        file.close();
        // Mode 0200 allows writing but not reading: the file is plainly there, yet start-up cannot
        // load it.
        QCOMPARE(::chmod(MonsterFile, 0200), 0);
    }
    // Start-up does not block on the FIFO and warns as for a missing file.
    std::unique_ptr<TMonedit> editor;
    {
        BoxAnswerer warning(BoxAnswerer::ClickOk);
        // The warning comes up inside the constructor, so the answerer has to be in place before
        // the window is made.
        editor = std::make_unique<TMonedit>();
        QCOMPARE(warning.Count(), 1);
        QCOMPARE(Q(warning.Seen().text), MissingFileWarning);
    }
    QVERIFY(IsStock(editor->Monsters[1], 1));
    QCOMPARE(editor->atStart.state, LoadState::Unreadable);

    BeepCounter beeps;
    {
        // The second answer is for the error box that follows a refused save. In the rows without
        // an error the count shows that it was not needed.
        BoxAnswerer answer({BoxAnswerer::Action(action), BoxAnswerer::ClickOk});
        Guarded([&] { editor->QuitandSaveClick(); });
        QCOMPARE(answer.Count(), error.isEmpty() ? 1 : 2);
        QCOMPARE(Q(answer.Seen().caption), "Confirm");
        QCOMPARE(Q(answer.Seen().text), UnreadFileQuestion);
        QCOMPARE(Q(answer.Seen().defaultButton), "&Yes");
        if (!error.isEmpty())
            QCOMPARE(Q(answer.Seen(1).text), error);
    }
    QCOMPARE(beeps.Count(), 1);
    QCOMPARE(QuitSaving, saved);
    struct stat status {};
    // lstat looks at the name itself and does not follow a link, so a link replaced by an ordinary
    // file would be noticed.
    QCOMPARE(::lstat(MonsterFile, &status), 0);
    if (kind == "fifo") {
        QVERIFY(S_ISFIFO(status.st_mode));
        return;
    }
    if (kind == "link") {
        // Nothing made where the link points.
        QVERIFY(S_ISLNK(status.st_mode));
        QCOMPARE(::lstat("elsewhere/monsters.dat", &status), -1);
        return;
    }
    // The mode must still be 0200 after a save as well as after a No: replacing the contents keeps
    // the file's permissions.
    QCOMPARE(int(status.st_mode & 07777), 0200);
    // Gives the test read permission, so that it can compare the contents in both outcomes.
    QCOMPARE(::chmod(MonsterFile, 0600), 0);
    if (saved) {
        TMonsterRoster onDisk;
        LoadRoster(onDisk);
        QVERIFY(SameRoster(onDisk, editor->Monsters));
    } else {
        QFile file(MonsterFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), unread);
    }
}

void TestMonCommands::fileChangedSinceStartAsksBeforeSave_data()
{
    QTest::addColumn<bool>("removed");  // or replaced with other monsters
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("saved");
    // The hard link makes backup.dat a second name of the same file. A write through that name
    // changes vmobs.dat without naming it, and the editor has to notice this too.
    QTest::addColumn<bool>("throughLink");  // saved through another hard link of the file
    QTest::newRow("replaced, Yes saves the window's monsters") << false << int(BoxAnswerer::ClickYes) << true << false;
    QTest::newRow("replaced, No keeps the other program's file") << false << int(BoxAnswerer::ClickNo) << false << false;
    QTest::newRow("removed, No leaves it removed") << true << int(BoxAnswerer::ClickNo) << false << false;
    QTest::newRow("saved through another hard link, No keeps it") << false << int(BoxAnswerer::ClickNo) << false
                                                                 << true;
}

void TestMonCommands::fileChangedSinceStartAsksBeforeSave()
{
    QFETCH(bool, removed);
    QFETCH(int, action);
    QFETCH(bool, saved);
    QFETCH(bool, throughLink);
    ScratchEditor editor;
    if (throughLink)
        QVERIFY(::link(MonsterFile, "backup.dat") == 0);
    editor->Gold.SetFocus();
    editor.Press("1");  // 19, stored on the way to TabSave
    TMonsterRoster other = EditingRoster();
    // The two versions differ in two places: the file has 5555 in record 2, the window has 19 in
    // record 1. Either one can therefore be recognised on disk afterwards.
    other[2].Gold = 5555;
    if (removed)
        QVERIFY(QFile::remove(MonsterFile));
    else
        SaveRoster(other, throughLink ? "backup.dat" : MonsterFile);

    BeepCounter beeps;
    {
        BoxAnswerer answer(static_cast<BoxAnswerer::Action>(action));
        ClickControl(editor->QuitandSave);
        QCOMPARE(answer.Count(), 1);
        QCOMPARE(Q(answer.Seen().caption), "Confirm");
        QCOMPARE(Q(answer.Seen().text), ChangedFileQuestion);
        QCOMPARE(Q(answer.Seen().defaultButton), "&Yes");
    }
    QCOMPARE(beeps.Count(), 1);
    QCOMPARE(QuitSaving, saved);
    QCOMPARE(editor->Visible(), !saved);
    // The edit is in the roster whatever the answer was, because the click had already taken the
    // focus out of Gold.
    QCOMPARE(editor->Monsters[1].Gold, 19);
    if (saved) {
        QVERIFY(SameRoster(editor.FileRoster(), editor->Monsters));
        return;
    }
    // After a No the window stays on TabSave and the disk stays as the other program left it; a
    // removed file is not made again.
    QCOMPARE(editor.FocusedName(), QString("TabSave"));
    if (removed)
        QVERIFY(!QFile::exists(MonsterFile));
    else
        QVERIFY(SameRoster(editor.FileRoster(), other));
}

// Another program's save or import holds the lock: the save waits its
// time, then says so and keeps the window; once it is free, a second Quit &
// Save writes, without a question.
void TestMonCommands::saveWaitsForTheWriterLock()
{
    ScratchEditor editor;
    editor->Gold.SetFocus();
    editor.Press("1");
    // The test program holds the lock itself, and the editor in the same process must be kept out
    // all the same. That is why the expected message names this test and its own process number.
    auto holder = std::make_unique<WriterLock>(MonsterFile);
    {
        BoxAnswerer answer(BoxAnswerer::PressEnter);
        ClickControl(editor->QuitandSave);
        QCOMPARE(answer.Count(), 1);
        QCOMPARE(Q(answer.Seen().text), BusyFileError);
    }
    QVERIFY(editor->Visible());
    QVERIFY(!QuitSaving);
    QVERIFY(editor.FileBytes() == editor.FileBytesAtStart());

    holder.reset();
    // The first answerer ended with its block, so this one alone counts the boxes of the second
    // attempt.
    BoxAnswerer noBoxExpected(BoxAnswerer::CloseButton);
    // The focus stayed on TabSave after the refused save, so Enter runs Quit & Save again. No
    // question comes, since the holder of the lock changed nothing in the file.
    editor.Press("\r");
    QCOMPARE(noBoxExpected.Count(), 0);
    QVERIFY(!editor->Visible());
    QCOMPARE(editor.FileRoster()[1].Gold, 19);
}

// A program that may only read vmobs.dat holds a read lock on it, which
// keeps every writer's lock out: Quit & Save says so in the error box and
// saves all the same.
void TestMonCommands::saveWithoutTheWriterLockSaysSo()
{
    ScratchEditor editor;
    editor->Gold.SetFocus();
    editor.Press("1");
    const int reader = ::open(MonsterFile, O_RDONLY | O_CLOEXEC);
    QVERIFY(reader >= 0);
    // The braces set every member to zero: start and length 0 cover the whole file, and an open
    // file description lock requires a process number of 0.
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    // Such a lock belongs to the open file and not to the process, so it conflicts with the
    // editor's lock although both are in this program. An ordinary F_SETLK lock would not stand in
    // the way of its own process.
    QCOMPARE(::fcntl(reader, F_OFD_SETLK, &lock), 0);
    BoxAnswerer answer(BoxAnswerer::PressEnter);
    ClickControl(editor->QuitandSave);
    ::close(reader);
    // The descriptor, and with it the lock, is given up before the first check, because a failing
    // QCOMPARE returns at once and would skip the close.
    QCOMPARE(answer.Count(), 1);
    QCOMPARE(Q(answer.Seen().text), QString("vmobs.dat could not be locked against other writers (a program that may "
                                            "only read it holds a lock on it); it is saved all the same."));
    QVERIFY(!editor->Visible());
    QCOMPARE(editor.FileRoster()[1].Gold, 19);
}

// Supplies a main that creates the application object and reads test names from the command line,
// which the child started by RunAsNobody depends on. The moc file is included below because the
// Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestMonCommands)
#include "tst_moncommands.moc"
