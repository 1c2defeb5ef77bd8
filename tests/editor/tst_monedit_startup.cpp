// Start-up of the editor window: loading the monster file or the stock set
// with its warning, the first record shown, the title marquee, the About box
// on first show, and a load that fails part-way.

#include "platform/qt/TestAccess.h"
#include "tests/editor/SampleRoster.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/BeepCounter.h"
#include "tests/support/BoxAnswerer.h"
#include "tests/support/UserInput.h"

#include "about/AboutMON.h"
#include "editor/Monedit.h"
#include "platform/Application.h"
#include "platform/core/Errors.h"
#include "platform/Dialogs.h"
#include "platform/ErrorHandler.h"
#include "roster/MonsterFile.h"
#include "roster/StockMonsters.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QtTest>

#include <cerrno>
#include <memory>

namespace {

// Builds editor windows in a scratch directory and checks what they hold and show. A test first
// puts a monster file there, or leaves it out, and only then constructs TMonedit, because the
// constructor itself loads the roster and runs its message boxes before it returns. Helpers that
// answer those boxes or sample the screen meanwhile have to exist before that line. The result of
// loading is kept as Read, Missing or Incomplete, and the save tests check that this decides
// whether a question comes before the file is replaced. TitleMarquee, QuitSaving and AboutBox are
// globals shared with the editor.
const std::string DesignCaption = "Varnholt Monster Editor 1.02 for Windows '95";
const std::string MarqueeTitle = "Varnholt Monster Editor 1.02 for Windows '95 & NT 4";
const std::string MissingFileWarning = "Could not find Vmobs.dat !!!  Initializing default Monsters.";
const std::string IncompleteLoadQuestion =
    "Vmobs.dat could not be read completely. Saving will replace it with the monsters shown here. Save anyway?";

enum class StartFile { Sample, Empty, Missing };

// Visible top-level windows other than message boxes.
int VisibleWindows()
{
    int count = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !w->inherits("QMessageBox"))
            ++count;
    return count;
}

// Makes "vmobs.dat" a file that opens but whose first read fails (EIO).
bool MakeUnreadableMonsterFile()
{
    // Address 0 of a process is not mapped, so reading this link from its start gives EIO while
    // opening it succeeds. Taking away permissions would fail at the open instead, and would not
    // stop root at all.
    return QFile::link(QStringLiteral("/proc/self/mem"), QString::fromLatin1(MonsterFile));
}

}  // namespace

// Needed for the QFETCH of a StartFile column; it specialises a Qt template and so has to stand
// outside the unnamed namespace.
Q_DECLARE_METATYPE(StartFile)

class TestMoneditStartup : public QObject {
    Q_OBJECT

private slots:
    // First: it needs a process that has read no picture yet.
    void startsWithoutImagePluginsOrNetwork();
    void startsFromTheFileOrTheStockSet_data();
    void startsFromTheFileOrTheStockSet();
    void marqueeRotatesTheTitle();
    void marqueeTicksByItselfAlsoUnderABox();
    void firstShowOpensTheAboutBoxThenFocusesRecNo();
    void failedLoadShowsTheErrorAndStillOpens();
    void saveAfterFailedLoadAsksFirst_data();
    void saveAfterFailedLoadAsksFirst();
    void completeLoadSavesWithoutAsking();
};

// The window and the About box show their pictures without decoding any:
// on a 1x screen no image-format plugin is loaded, and the one-copy guard
// needs no network library.
void TestMoneditStartup::startsWithoutImagePluginsOrNetwork()
{
    if (qApp->devicePixelRatio() > 1.0)
        QSKIP("a high-density screen reads the @2x PNGs");
    ScratchDir scratch(ScratchDir::Use::AsCurrent);
    SaveRoster(SampleRoster());
    {
        TMonedit editor;
        TAboutBox aboutBox;
        ShowAndExpose(editor);
    }
    // The kernel lists the files mapped into the process by path, so a loaded plugin shows by its
    // directory name.
    QFile maps(QStringLiteral("/proc/self/maps"));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    QVERIFY2(!mapped.contains("/imageformats/"), "an image-format plugin was loaded");
    QVERIFY2(!mapped.contains("libQt6Network"), "Qt Network is mapped");
}

void TestMoneditStartup::startsFromTheFileOrTheStockSet_data()
{
    QTest::addColumn<StartFile>("file");
    QTest::addColumn<int>("warnings");
    QTest::newRow("monster file") << StartFile::Sample << 0;
    QTest::newRow("empty monster file") << StartFile::Empty << 0;
    QTest::newRow("no monster file") << StartFile::Missing << 1;
}

void TestMoneditStartup::startsFromTheFileOrTheStockSet()
{
    QFETCH(StartFile, file);
    QFETCH(int, warnings);
    ScratchDir scratch(ScratchDir::Use::AsCurrent);
    QVERIFY(scratch.IsValid());
    // Left as constructed for the Empty row: a file of zero bytes must load as a default roster
    // and not as the stock set.
    TMonsterRoster expected;
    if (file == StartFile::Sample)
        expected = SampleRoster();
    if (file == StartFile::Missing)
        expected = StockRoster();
    else
        SaveRoster(expected);
    // The file is first written whole and then cut to nothing, so it exists and the missing-file
    // path is not taken.
    if (file == StartFile::Empty)
        QVERIFY(QFile::resize(QString::fromLatin1(MonsterFile), 0));

    BeepCounter beeps;
    // -1 means not sampled yet. The constructor does not return while the box is up, so only a
    // timer running in the box's own event loop can look at that moment.
    int beepsWhileBoxUp = -1;
    int windowsWhileBoxUp = -1;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget() && beepsWhileBoxUp < 0) {
            beepsWhileBoxUp = beeps.Count();
            windowsWhileBoxUp = VisibleWindows();
        }
    });
    watcher.start(1);
    BoxAnswerer answer(BoxAnswerer::ClickOk);
    TMonedit editor;
    watcher.stop();

    QCOMPARE(answer.Count(), warnings);
    QCOMPARE(beeps.Count(), warnings);
    if (warnings) {
        QCOMPARE(answer.Seen().caption, std::string("Warning"));
        QCOMPARE(answer.Seen().text, MissingFileWarning);
        QCOMPARE(answer.Seen().buttons, std::vector<std::string>{"OK"});
        QCOMPARE(beepsWhileBoxUp, 1);    // the beep comes first
        QCOMPARE(windowsWhileBoxUp, 0);  // and no window is up yet
        QVERIFY(!QFile::exists(QString::fromLatin1(MonsterFile)));
    }
    QVERIFY(SameRoster(editor.Monsters, expected));
    // A missing file is replaced without a question.
    QCOMPARE(editor.atStart.state, warnings ? LoadState::Missing : LoadState::Read);
    QVERIFY(!QuitSaving);
    QCOMPARE(editor.Current, 1);
    QCOMPARE(editor.RecNo.Text(), std::string("1"));
    QCOMPARE(editor.Level.Caption(), std::string("1"));
    QCOMPARE(editor.Hit_Points.Text(), std::to_string(expected[1].HitPoints));
    QCOMPARE(editor.Gold.Text(), std::to_string(expected[1].Gold));
    QCOMPARE(editor.Strength.Text(), std::to_string(expected[1].Strength));
    QCOMPARE(editor.Exp_Points.Text(), std::to_string(expected[1].ExpPoints));
    // Name is not focused and shows its text without colour codes, so the sample row compares with
    // the plain name.
    if (file == StartFile::Sample)
        QCOMPARE(editor.Name.Line0(), SamplePlainName(1));
    else
        QCOMPARE(editor.Name.Line0(), expected[1].Name.Text());
    QCOMPARE(editor.Caption(), DesignCaption);
    QCOMPARE(TitleMarquee, std::string(130, ' ') + MarqueeTitle);
}

void TestMoneditStartup::marqueeRotatesTheTitle()
{
    ScratchDir scratch(ScratchDir::Use::AsCurrent);
    SaveRoster(TMonsterRoster{});
    TMonedit editor;
    const std::string start = std::string(130, ' ') + MarqueeTitle;
    QCOMPARE(editor.Caption(), DesignCaption);

    // The handler is called directly and no event loop runs here, so the timer adds no ticks of
    // its own. A tick moves the first character to the end: the 130 blanks in front become 129,
    // and one follows the title.
    editor.ScrollerTimer();
    QCOMPARE(editor.Caption(), std::string(129, ' ') + MarqueeTitle + ' ');
    editor.ScrollerTimer();
    QCOMPARE(editor.Caption(), std::string(128, ' ') + MarqueeTitle + "  ");
    // Two ticks are done; 128 more make 130, which moves the last leading blank behind the title.
    for (std::size_t tick = 2; tick < 130; ++tick)
        editor.ScrollerTimer();
    QCOMPARE(editor.Caption(), MarqueeTitle + std::string(130, ' '));
    editor.ScrollerTimer();
    QCOMPARE(editor.Caption(), MarqueeTitle.substr(1) + std::string(130, ' ') + 'V');
    // 130 blanks and the 51 characters of the title make 181. With 131 ticks done, 50 more bring
    // back the start.
    for (std::size_t tick = 131; tick < start.size(); ++tick)
        editor.ScrollerTimer();
    QCOMPARE(editor.Caption(), start);  // a full cycle
    QCOMPARE(TitleMarquee.size(), start.size());
}

void TestMoneditStartup::marqueeTicksByItselfAlsoUnderABox()
{
    ScratchDir scratch(ScratchDir::Use::AsCurrent);
    SaveRoster(TMonsterRoster{});
    TMonedit editor;
    QVERIFY(editor.Scroller.Enabled());
    std::string captionUnderBox;
    // ShowWarning blocks, so this shot fires inside the box's event loop; it reads the caption and
    // then closes the box, without which the call below would not return.
    QTimer::singleShot(450, [&] {
        captionUnderBox = editor.Caption();
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
    });
    ShowWarning("a box that stays up for a while");
    QVERIFY(captionUnderBox != DesignCaption);
    QCOMPARE(captionUnderBox.size(), TitleMarquee.size());
    const std::string before = editor.Caption();
    QTRY_VERIFY_WITH_TIMEOUT(editor.Caption() != before, 1000);
}

// The About box opens over the window once the window's first frame is on
// the screen, not before; a key pressed on the window until then does not
// reach it.
void TestMoneditStartup::firstShowOpensTheAboutBoxThenFocusesRecNo()
{
    ScratchDir scratch(ScratchDir::Use::AsCurrent);
    SaveRoster(SampleRoster());
    TMonedit editor;
    TAboutBox aboutBox;
    AboutBox = &aboutBox;
    bool aboutShownOverEditor = false;
    bool editorPaintedFirst = false;
    bool answered = false;
    int paints = 0;
    struct PaintCounter : QObject {
        int& count;
        explicit PaintCounter(int& c) : count(c) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            count += event->type() == QEvent::Paint;
            return false;
        }
    } counter(paints);
    WidgetOf(editor)->installEventFilter(&counter);
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (!aboutBox.Visible() || answered)
            return;
        // Set before the key is sent, so that a tick arriving while the box closes does not send a
        // second Return.
        answered = true;
        // Taken before the key closes the box, since the order of the two windows cannot be seen
        // afterwards.
        aboutShownOverEditor = editor.Visible();
        editorPaintedFirst = paints > 0;
        PressKey(aboutBox.OKtab, Qt::Key_Return);
    });
    watcher.start(5);
    editor.Show();
    QVERIFY(!aboutBox.Visible());                // not yet: the window paints first
    TypeText(editor.RecNo, "7");                 // held back until the box is up
    QTRY_VERIFY_WITH_TIMEOUT(answered, 5000);
    QTRY_VERIFY(!aboutBox.Visible());
    AboutBox = nullptr;
    QVERIFY(aboutShownOverEditor);
    QVERIFY(editorPaintedFirst);
    QCOMPARE(editor.ActiveControl(), &editor.RecNo);
    QCOMPARE(editor.RecNo.Text(), std::string("1"));
    QCOMPARE(editor.Current, 1);
}

void TestMoneditStartup::failedLoadShowsTheErrorAndStillOpens()
{
    ScratchDir scratch(ScratchDir::Use::AsCurrent);
    QVERIFY(MakeUnreadableMonsterFile());
    // The link counts as an existing file, so the editor goes on to read it and does not fall back
    // on the stock set.
    QVERIFY(MonFileExists(MonsterFile));
    BeepCounter beeps;
    BoxAnswerer answer(BoxAnswerer::ClickOk);
    TMonedit editor;

    QCOMPARE(answer.Count(), 1);
    QCOMPARE(answer.Seen().text, EInOutError::MessageFor(EIO));
    // A read error is reported under the application's title and without a beep, unlike the
    // missing-file warning, which has its own caption and one beep.
    QCOMPARE(answer.Seen().caption, Application::Title());
    QCOMPARE(beeps.Count(), 0);
    QVERIFY(editor.atStart.state == LoadState::Incomplete);
    QCOMPARE(editor.Current, 1);
    QCOMPARE(editor.RecNo.Text(), std::string("1"));
    QCOMPARE(editor.Level.Caption(), std::string("1"));
    // The very first read failed, so record 1 got no data and shows zero.
    QCOMPARE(editor.Hit_Points.Text(), std::string("0"));
    QCOMPARE(TitleMarquee, std::string(130, ' ') + MarqueeTitle);
    editor.NextClick();
    QCOMPARE(editor.RecNo.Text(), std::string("2"));
}

void TestMoneditStartup::saveAfterFailedLoadAsksFirst_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("saved");
    QTest::newRow("Yes saves") << int(BoxAnswerer::ClickYes) << true;
    QTest::newRow("No keeps the file") << int(BoxAnswerer::ClickNo) << false;
    QTest::newRow("close button keeps the file") << int(BoxAnswerer::CloseButton) << false;
}

void TestMoneditStartup::saveAfterFailedLoadAsksFirst()
{
    QFETCH(int, action);
    QFETCH(bool, saved);
    ScratchDir scratch(ScratchDir::Use::AsCurrent);
    QVERIFY(MakeUnreadableMonsterFile());
    // The answerer lives only inside the lambda, where it dismisses the load error during
    // construction; the save question later gets an answerer and a count of its own.
    auto editor = [] {
        BoxAnswerer loadError(BoxAnswerer::ClickOk);
        return std::make_unique<TMonedit>();
    }();
    QVERIFY(editor->atStart.state == LoadState::Incomplete);
    // What the failed read left unread on disk.
    const QByteArray unread(1000, 'x');
    // The link has to go first; writing through it would go to the process's memory instead of a
    // file.
    QVERIFY(QFile::remove(QString::fromLatin1(MonsterFile)));
    QFile file(QString::fromLatin1(MonsterFile));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(unread) == unread.size());
    file.close();
    // It stands for the file of start-up, which no other program changed.
    editor->atStart.seen = FileSnapshot::Take(MonsterFile);

    BeepCounter beeps;
    BoxAnswerer answer(static_cast<BoxAnswerer::Action>(action));
    Guarded([&] { editor->QuitandSaveClick(); });
    QCOMPARE(answer.Count(), 1);
    QCOMPARE(answer.Seen().caption, std::string("Confirm"));
    QCOMPARE(answer.Seen().text, IncompleteLoadQuestion);
    QCOMPARE(answer.Seen().defaultButton, std::string("&Yes"));
    QCOMPARE(beeps.Count(), 1);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // 31309 bytes is a whole monster file; 1000 bytes means the earlier content was left alone.
    QCOMPARE(file.size(), saved ? qint64(31309) : qint64(unread.size()));
    if (!saved)
        QCOMPARE(file.readAll(), unread);
    // The Yes row leaves this global true and no line here resets it, so the two rows after it
    // also show that the editor does.
    QCOMPARE(QuitSaving, saved);
}

void TestMoneditStartup::completeLoadSavesWithoutAsking()
{
    ScratchDir scratch(ScratchDir::Use::AsCurrent);
    SaveRoster(SampleRoster());
    TMonedit editor;
    BeepCounter beeps;
    QCOMPARE(editor.atStart.state, LoadState::Read);
    QVERIFY(editor.ConfirmSaveOverFile());
    // The save question comes with a beep, so a count of 0 here means that none was asked.
    QCOMPARE(beeps.Count(), 0);
}

QTEST_MAIN(TestMoneditStartup)
#include "tst_monedit_startup.moc"
