// The recovery copy as the editor keeps it: every kind of stored change
// reaches it within the delay and nothing else writes it; Quit & Save and
// Quit answered Yes remove it, other ends keep it current; and the next
// start offers a copy that differs from the file (Yes, No, the box closed),
// before the window shows, and drops one that does not in silence. Each
// test has a game and a state directory of its own (ScratchDir).

#include "roster/MonsterFile.h"
#include "roster/RecoveryCopy.h"
#include "tests/editor/SampleRoster.h"
#include "tests/editor/ScratchEditor.h"
#include "tests/support/BeepCounter.h"
#include "tests/support/BoxAnswerer.h"
#include "tests/support/UserInput.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>

namespace {

const std::string RecoveryQuestion = "Monsters changed in an earlier session were never saved. Restore them?";
const std::string MissingFileWarning = "Could not find Vmobs.dat !!!  Initializing default Monsters.";
const std::string ChangedFileQuestion =
    "Vmobs.dat has been changed by another program since it was read. Saving will replace those changes with the "
    "monsters shown here. Save anyway?";

QString CopiesDirectory()
{
    return QString::fromStdString(RecoveryDirectory());
}

// The copies in the directory of the copies, by name (locks and copies put
// aside not among them).
QStringList CopyNames()
{
    return QDir(CopiesDirectory()).entryList({"*.dat"}, QDir::Files | QDir::System);
}

QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool CopyExists()
{
    return !CopyNames().isEmpty();
}

// The roster of the one copy there, or nothing.
std::optional<FileImage> OnlyCopy()
{
    const QStringList names = CopyNames();
    if (names.size() != 1)
        return std::nullopt;
    QFile file(CopiesDirectory() + "/" + names[0]);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    const auto contents = DecodeRecoveryCopy(
        {reinterpret_cast<const unsigned char*>(bytes.constData()), std::size_t(bytes.size())});
    if (!contents)
        return std::nullopt;
    return contents->roster;
}

// A copy as an editor that has gone left it, having read what vmobs.dat
// holds now (or, with read false, as an earlier version left it).
void LeaveCopy(const FileImage& roster, bool read = true)
{
    RecoveryContents contents;
    contents.roster = roster;
    if (read) {
        TMonsterRoster ignored;
        contents.read = LoadRosterOrStock(ignored);
        contents.read->failure = nullptr;
    }
    if (read) {
        RecoveryCopies(CurrentGameDirectory()).Write(contents);
        return;
    }
    const auto bytes = EncodeRecoveryCopy(contents);
    QDir().mkpath(CopiesDirectory());
    QFile file(CopiesDirectory() + "/" + QString::fromStdString(RecoveryCopyStem(CurrentGameDirectory())) + ".dat");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
}

// The sample roster with one monster changed, as an earlier session left it.
TMonsterRoster EditedRoster()
{
    TMonsterRoster roster = SampleRoster();
    roster[7].Name.Assign("`@Left `$unsaved");
    roster[131].Gold = 777;
    return roster;
}

// How a change is stored into the roster.
using StoreChange = std::function<void(ScratchEditor&)>;

}  // namespace

Q_DECLARE_METATYPE(StoreChange)

class TestMonRecovery : public QObject {
    Q_OBJECT

private slots:
    void storedChangeReachesTheCopyInTime_data();
    void storedChangeReachesTheCopyInTime();
    void onlyAChangeWritesTheCopy();
    void endOfTheSession_data();
    void endOfTheSession();
    void startOffersACopyThatDiffers_data();
    void startOffersACopyThatDiffers();
    void closedQuestionKeepsTheCopyForLater();
    void restoredRosterIsJudgedAgainstTheFileItsSessionRead_data();
    void restoredRosterIsJudgedAgainstTheFileItsSessionRead();
    void damagedCopyIsPutAsideAndSaidOnce();
    void stateFolderNotOursIsNeitherReadNorEmptied_data();
    void stateFolderNotOursIsNeitherReadNorEmptied();
    void copyThatCannotBeWrittenIsSaidOnce();
};

void TestMonRecovery::storedChangeReachesTheCopyInTime_data()
{
    QTest::addColumn<StoreChange>("store");
    QTest::newRow("text field left by Enter") << StoreChange([](ScratchEditor& e) {
        e->Name.SetFocus();
        e.Press("Z\r");
    });
    QTest::newRow("number field left by Tab") << StoreChange([](ScratchEditor& e) {
        e->Gold.SetFocus();
        e.Press("1\t");
    });
    QTest::newRow("field left by Next") << StoreChange([](ScratchEditor& e) {
        e->Death.SetFocus();
        e.Press("X");
        ClickControl(e->Next);
    });
    QTest::newRow("restore one monster") << StoreChange([](ScratchEditor& e) {
        BoxAnswerer yes(BoxAnswerer::ClickYes);
        ClickControl(e->DefaultMonster);
    });
    QTest::newRow("restore all monsters") << StoreChange([](ScratchEditor& e) {
        BoxAnswerer yes(BoxAnswerer::ClickYes);
        ClickControl(e->AllDefault);
    });
}

void TestMonRecovery::storedChangeReachesTheCopyInTime()
{
    QFETCH(StoreChange, store);
    ScratchEditor editor;
    QVERIFY(!CopyExists());
    store(editor);
    const FileImage expected = RosterImage(editor->Monsters);
    QVERIFY(expected != RosterImage(EditingRoster()));
    // What bounds the delay is the writer's single shot, started by the
    // change itself; the wait below allows for a loaded machine.
    static_assert(TMonedit::RecoveryDelay <= 100);
    QVERIFY(editor->RecoveryWriter.Enabled() || CopyExists());
    QTRY_VERIFY_WITH_TIMEOUT(CopyExists(), 10000);
    QVERIFY(OnlyCopy() == expected);
    QVERIFY(editor.FileBytes() == editor.FileBytesAtStart());
}

void TestMonRecovery::onlyAChangeWritesTheCopy()
{
    ScratchEditor editor;
    ClickControl(editor->Next);
    ClickControl(editor->Previous);
    editor->Name.SetFocus();
    editor.Press("\r\r");  // Name and Hit Points left as they were
    BoxAnswerer no{BoxAnswerer::ClickNo, BoxAnswerer::ClickNo};
    ClickControl(editor->DefaultMonster);
    ClickControl(editor->AllDefault);
    QTest::qWait(2 * TMonedit::RecoveryDelay);
    QVERIFY(!CopyExists());

    // A change taken back again: the copy follows it back.
    editor->Gold.SetFocus();
    editor.Press("1\t");
    QTRY_VERIFY_WITH_TIMEOUT(CopyExists(), 1000);
    editor->Gold.SetFocus();
    editor.Press("\x7f\t");  // the 1 typed before goes again
    QTRY_VERIFY_WITH_TIMEOUT(OnlyCopy() == RosterImage(EditingRoster()), 1000);
}

void TestMonRecovery::endOfTheSession_data()
{
    QTest::addColumn<bool>("save");  // Quit & Save, else Quit
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("copyKept");
    QTest::newRow("Quit & Save") << true << int(BoxAnswerer::CloseButton) << false;
    QTest::newRow("Quit, Yes") << false << int(BoxAnswerer::ClickYes) << false;
    QTest::newRow("Quit, No") << false << int(BoxAnswerer::ClickNo) << true;
    QTest::newRow("Quit, box closed") << false << int(BoxAnswerer::CloseButton) << true;
}

void TestMonRecovery::endOfTheSession()
{
    QFETCH(bool, save);
    QFETCH(int, answer);
    QFETCH(bool, copyKept);
    ScratchEditor editor;
    editor->Gold.SetFocus();
    editor.Press("1\t");
    QTRY_VERIFY_WITH_TIMEOUT(CopyExists(), 1000);
    // A change that has not reached the copy yet when the window closes.
    editor->Strength.SetFocus();
    editor.Press("2");
    BoxAnswerer answers(static_cast<BoxAnswerer::Action>(answer));
    ClickControl(save ? editor->QuitandSave : editor->Quit);
    QCOMPARE(editor->Monsters[1].Strength, 27);
    QCOMPARE(CopyExists(), copyKept);
    // Closed without an answer, the window goes with the last change written;
    // kept open by No, the copy follows in its time.
    if (answer == BoxAnswerer::CloseButton && !save)
        QVERIFY(OnlyCopy() == RosterImage(editor->Monsters));
    if (copyKept)
        QTRY_VERIFY_WITH_TIMEOUT(OnlyCopy() == RosterImage(editor->Monsters), 1000);
    if (save)
        QVERIFY(SameRoster(editor.FileRoster(), editor->Monsters));
}

void TestMonRecovery::startOffersACopyThatDiffers_data()
{
    QTest::addColumn<bool>("fileThere");
    QTest::addColumn<int>("copySize");  // 0: the file's own roster; negative: an earlier version's copy
    QTest::addColumn<int>("answer");    // BoxAnswerer::Action, -1: no question
    QTest::addColumn<bool>("restored");
    QTest::addColumn<bool>("copyKept");
    const int whole = int(MonsterFileSize);
    QTest::newRow("differs, Yes") << true << whole << int(BoxAnswerer::ClickYes) << true << true;
    QTest::newRow("differs, Enter") << true << whole << int(BoxAnswerer::PressEnter) << true << true;
    QTest::newRow("differs, No") << true << whole << int(BoxAnswerer::ClickNo) << false << false;
    QTest::newRow("differs, Esc") << true << whole << int(BoxAnswerer::PressEscape) << false << false;
    QTest::newRow("no file, Yes") << false << whole << int(BoxAnswerer::ClickYes) << true << true;
    QTest::newRow("no file, No") << false << whole << int(BoxAnswerer::ClickNo) << false << false;
    QTest::newRow("an earlier version's copy, Yes") << true << -whole << int(BoxAnswerer::ClickYes) << true << true;
    QTest::newRow("same as the file") << true << 0 << -1 << false << false;
}

void TestMonRecovery::startOffersACopyThatDiffers()
{
    QFETCH(bool, fileThere);
    QFETCH(int, copySize);
    QFETCH(int, answer);
    QFETCH(bool, restored);
    QFETCH(bool, copyKept);
    ScratchDir scratch(ScratchDir::Use::AsCurrent);
    const TMonsterRoster file = fileThere ? SampleRoster() : StockRoster();
    if (fileThere)
        SaveRoster(file);
    LeaveCopy(RosterImage(copySize == 0 ? file : EditedRoster()), copySize >= 0);

    BeepCounter beeps;
    const auto question = static_cast<BoxAnswerer::Action>(answer);
    std::unique_ptr<BoxAnswerer> answers;
    if (!fileThere && answer >= 0)
        answers = std::make_unique<BoxAnswerer>(std::initializer_list<BoxAnswerer::Action>{BoxAnswerer::ClickOk, question});
    else if (!fileThere)
        answers = std::make_unique<BoxAnswerer>(BoxAnswerer::ClickOk);
    else
        answers = std::make_unique<BoxAnswerer>(answer >= 0 ? question : BoxAnswerer::CloseButton);
    const int boxes = (fileThere ? 0 : 1) + (answer >= 0 ? 1 : 0);
    TMonedit window;
    QCOMPARE(answers->Count(), boxes);
    QCOMPARE(beeps.Count(), boxes);
    if (!fileThere)
        QCOMPARE(answers->Seen(0).text, MissingFileWarning);
    if (answer >= 0) {
        QCOMPARE(answers->Seen(boxes - 1).caption, std::string("Confirm"));
        QCOMPARE(answers->Seen(boxes - 1).text, RecoveryQuestion);
    }
    QVERIFY(!window.Visible());
    QVERIFY(SameRoster(window.Monsters, restored ? EditedRoster() : file));
    // Restored, the copy is this editor's own from then on.
    QCOMPARE(CopyNames().size(), copyKept ? 1 : 0);
    if (copyKept)
        QVERIFY(OnlyCopy() == RosterImage(EditedRoster()));
    // Restoring writes nothing into the game directory: only Quit & Save does.
    QCOMPARE(QFile::exists(QString::fromLatin1(MonsterFile)), fileThere);
}

void TestMonRecovery::closedQuestionKeepsTheCopyForLater()
{
    ScratchDir scratch(ScratchDir::Use::AsCurrent);
    SaveRoster(SampleRoster());
    LeaveCopy(RosterImage(EditedRoster()));
    const QStringList earlier = CopyNames();
    auto window = [] {
        BoxAnswerer closed(BoxAnswerer::CloseButton);
        return std::make_unique<TMonedit>();
    }();
    QVERIFY(SameRoster(window->Monsters, SampleRoster()));
    ShowAndExpose(*window);
    // This session's edits go to a copy of its own, beside the earlier one,
    // which neither they nor their Quit & Save replace.
    window->Name.SetFocus();
    TypeText(window->Name, "Z\r");
    QTRY_COMPARE_WITH_TIMEOUT(CopyNames().size(), 2, 1000);
    ClickControl(window->QuitandSave);
    QVERIFY(!window->Visible());
    QCOMPARE(CopyNames(), earlier);
    QVERIFY(OnlyCopy() == RosterImage(EditedRoster()));

    BoxAnswerer yes(BoxAnswerer::ClickYes);
    TMonedit next;
    QCOMPARE(yes.Count(), 1);
    QVERIFY(SameRoster(next.Monsters, EditedRoster()));
}

void TestMonRecovery::restoredRosterIsJudgedAgainstTheFileItsSessionRead_data()
{
    QTest::addColumn<QString>("then");  // vmobs.dat when the copy's session read it
    QTest::addColumn<QString>("now");   // and at the next start
    QTest::addColumn<bool>("oldCopy");  // a copy of an earlier version
    QTest::addColumn<bool>("asks");
    QTest::newRow("unchanged") << "sample" << "sample" << false << false;
    QTest::newRow("written anew, the same bytes") << "sample" << "rewritten" << false << false;
    QTest::newRow("imported into since") << "sample" << "imported" << false << true;
    QTest::newRow("removed since") << "sample" << "none" << false << true;
    QTest::newRow("none then, one now") << "none" << "sample" << false << true;
    QTest::newRow("none then, none now") << "none" << "none" << false << false;
    QTest::newRow("an earlier version's copy, which cannot tell") << "sample" << "sample" << true << true;
}

void TestMonRecovery::restoredRosterIsJudgedAgainstTheFileItsSessionRead()
{
    QFETCH(QString, then);
    QFETCH(QString, now);
    QFETCH(bool, oldCopy);
    QFETCH(bool, asks);
    ScratchDir scratch(ScratchDir::Use::AsCurrent);
    TMonsterRoster imported = SampleRoster();
    imported[9].Gold = 99999;
    if (then == "sample")
        SaveRoster(SampleRoster());
    LeaveCopy(RosterImage(EditedRoster()), !oldCopy);
    if (now == "imported")
        SaveRoster(imported);
    else if (now == "rewritten" || (now == "sample" && then == "none"))
        SaveRoster(SampleRoster());
    else if (now == "none")
        QFile::remove(QString::fromLatin1(MonsterFile));
    const QByteArray fileBefore = scratch.Read(QString::fromLatin1(MonsterFile));

    std::unique_ptr<TMonedit> window;
    {
        BoxAnswerer restore = now == "none" ? BoxAnswerer{BoxAnswerer::ClickOk, BoxAnswerer::ClickYes}
                                            : BoxAnswerer{BoxAnswerer::ClickYes};
        window = std::make_unique<TMonedit>();
        QCOMPARE(restore.Count(), now == "none" ? 2 : 1);
    }
    QVERIFY(SameRoster(window->Monsters, EditedRoster()));
    ShowAndExpose(*window);
    BoxAnswerer answers(BoxAnswerer::ClickNo);
    ClickControl(window->QuitandSave);
    QCOMPARE(answers.Count(), asks ? 1 : 0);
    if (asks) {
        QCOMPARE(answers.Seen().text, ChangedFileQuestion);
        QVERIFY(window->Visible());
        QCOMPARE(scratch.Read(QString::fromLatin1(MonsterFile)), fileBefore);
        QCOMPARE(CopyNames().size(), 1);
        return;
    }
    QVERIFY(!window->Visible());
    QVERIFY(SameRoster(TMonsterRoster([] {
                           TMonsterRoster saved;
                           LoadRoster(saved);
                           return saved;
                       }()),
                       EditedRoster()));
    QVERIFY(!CopyExists());
}

void TestMonRecovery::damagedCopyIsPutAsideAndSaidOnce()
{
    ScratchDir scratch(ScratchDir::Use::AsCurrent);
    SaveRoster(SampleRoster());
    LeaveCopy(RosterImage(EditedRoster()));
    const QString name = CopyNames().value(0);
    QFile copy(CopiesDirectory() + "/" + name);
    QVERIFY(copy.open(QIODevice::ReadWrite));
    QVERIFY(copy.seek(copy.size() - 1));
    copy.write("?");  // the record's check no longer holds
    copy.close();
    QFile::copy(copy.fileName(), scratch.Path("damaged"));
    {
        BeepCounter beeps;
        BoxAnswerer answers(BoxAnswerer::ClickOk);
        TMonedit window;
        QCOMPARE(answers.Count(), 1);
        QCOMPARE(beeps.Count(), 1);
        QCOMPARE(answers.Seen().caption, std::string("Warning"));
        QCOMPARE(QString::fromStdString(answers.Seen().text),
                 "A recovery copy of an earlier session could not be read. It was put aside: " + CopiesDirectory() + "/"
                     + name + ".damaged.");
        QVERIFY(SameRoster(window.Monsters, SampleRoster()));
    }
    QVERIFY(!CopyExists());
    QCOMPARE(Contents(CopiesDirectory() + "/" + name + ".damaged"), scratch.Read("damaged"));
    // Said once: the next start says nothing.
    BoxAnswerer none(BoxAnswerer::CloseButton);
    TMonedit next;
    QCOMPARE(none.Count(), 0);
}

void TestMonRecovery::stateFolderNotOursIsNeitherReadNorEmptied_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("why");
    QTest::newRow("a link to a folder with a planted copy") << "link" << "is a symbolic link";
    // The check is by owner, so that root, who could read the copy, sees it
    // as any user does.
    QTest::newRow("another user's folder") << "foreign" << "belongs to another user";
    QTest::newRow("a folder that others may write") << "open" << "may be written by other users";
}

void TestMonRecovery::stateFolderNotOursIsNeitherReadNorEmptied()
{
    QFETCH(QString, kind);
    QFETCH(QString, why);
    ScratchDir scratch(ScratchDir::Use::AsCurrent);
    SaveRoster(SampleRoster());
    // A copy as another user would plant it, of this game directory.
    const QString planted = scratch.StatePath() + "/planted";
    const QString directory = CopiesDirectory();
    QVERIFY(QDir().mkdir(planted));
    const QString copyName = QString::fromStdString(RecoveryCopyStem(CurrentGameDirectory())) + ".dat";
    const FileImage image = RosterImage(EditedRoster());
    {
        QFile copy(planted + "/" + copyName);
        QVERIFY(copy.open(QIODevice::WriteOnly));
        copy.write(reinterpret_cast<const char*>(image.data()), qint64(image.size()));
    }
    if (kind == "link") {
        QVERIFY(QFile::link(planted, directory));
    } else {
        QVERIFY(QDir().rename(planted, directory));
        QVERIFY(::chmod(QFile::encodeName(directory), kind == "open" ? 0777 : 0755) == 0);
        if (kind == "foreign")
            QVERIFY(::chown(QFile::encodeName(directory), 4242, 4242) == 0);
    }
    const QString holder = kind == "link" ? planted : directory;
    const auto entries = [&holder] {
        return QDir(holder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    const QStringList before = entries();

    std::unique_ptr<TMonedit> window;
    {
        BeepCounter beeps;
        BoxAnswerer answers(BoxAnswerer::ClickOk);
        window = std::make_unique<TMonedit>();
        QCOMPARE(answers.Count(), 1);
        QCOMPARE(beeps.Count(), 1);
        QCOMPARE(answers.Seen().caption, std::string("Warning"));
        QCOMPARE(QString::fromStdString(answers.Seen().text),
                 "No recovery copy is kept or read: " + directory + " " + why
                     + ". Until you choose Quit & Save, your changes would be lost if the editor ended "
                       "unexpectedly.");
    }
    QVERIFY(SameRoster(window->Monsters, SampleRoster()));
    ShowAndExpose(*window);
    // Said once: an edit brings no further box, and nothing is written there.
    BoxAnswerer none(BoxAnswerer::CloseButton);
    window->Name.SetFocus();
    TypeText(window->Name, "Z\r");
    QTest::qWait(3 * TMonedit::RecoveryDelay);
    ClickControl(window->QuitandSave);
    QCOMPARE(none.Count(), 0);
    QVERIFY(!window->Visible());
    QCOMPARE(entries(), before);
    QCOMPARE(Contents(holder + "/" + copyName),
             QByteArray(reinterpret_cast<const char*>(image.data()), int(image.size())));
}

void TestMonRecovery::copyThatCannotBeWrittenIsSaidOnce()
{
    ScratchDir scratch(ScratchDir::Use::AsCurrent);
    SaveRoster(EditingRoster());
    // The state directory is a file: the directory of the copies cannot be made.
    const QString stateFile = scratch.StatePath() + "/state-is-a-file";
    QFile(stateFile).open(QIODevice::WriteOnly);
    const QByteArray stateBefore = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", stateFile.toLocal8Bit());
    std::unique_ptr<TMonedit> window;
    {
        BoxAnswerer noBox(BoxAnswerer::CloseButton);
        window = std::make_unique<TMonedit>();
        QCOMPARE(noBox.Count(), 0);
    }
    qputenv("XDG_STATE_HOME", stateBefore);
    ShowAndExpose(*window);
    BeepCounter beeps;
    BoxAnswerer answers{BoxAnswerer::ClickOk, BoxAnswerer::ClickOk};
    window->Gold.SetFocus();
    TypeText(window->Gold, "1\t");
    QTRY_COMPARE_WITH_TIMEOUT(answers.Count(), 1, 1000);
    QCOMPARE(answers.Seen().caption, std::string("Warning"));
    QVERIFY(QString::fromStdString(answers.Seen().text)
                .startsWith("Your changes cannot be kept in a recovery copy (" + stateFile + "/monedit: "));
    QCOMPARE(beeps.Count(), 1);
    window->Strength.SetFocus();
    TypeText(window->Strength, "2\t");
    QTest::qWait(2 * TMonedit::RecoveryDelay);
    QCOMPARE(answers.Count(), 1);
    ClickControl(window->QuitandSave);
    QVERIFY(!window->Visible());
    TMonsterRoster expected = EditingRoster();
    expected[1].Gold = 19;
    expected[1].Strength = 27;
    TMonsterRoster saved;
    LoadRoster(saved);
    QVERIFY(SameRoster(saved, expected));
}

QTEST_MAIN(TestMonRecovery)

#include "tst_monrecovery.moc"
