// The cost of one Next click: the focus moves to the Next proxy and the next
// record is shown, its three texts rendered in colour. Measured on records
// whose texts carry colour codes, against the same click on plain texts:
// first the handler alone, then a click delivered as the window system
// delivers one (press and release into the window, through the toolkit's
// whole input path) until the window has repainted.
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise (with
// QT_QPA_PLATFORM=xcb and DISPLAY, the repaint goes to an X server).

#include "editor/Monedit.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"
#include "platform/qt/TestAccess.h"
#include "roster/MonsterFile.h"
#include "tests/scratch/ScratchFolder.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {

// A text as the game's own look: a few colour codes in plain words.
std::string CodedText(int number, std::size_t length)
{
    static const char codes[] = "1234567890!@#$%";
    std::string text = std::string("`") + codes[number % 15] + "Grim";
    text += std::string(" `") + codes[(number + 4) % 15] + "hunter";
    text += std::string(" of `") + codes[(number + 9) % 15] + "the deep";
    while (text.size() < length)
        text += char('a' + (number + int(text.size())) % 26);
    return text.substr(0, length);
}

// The worst case: a colour code every few characters.
std::string DenselyCodedText(int number, std::size_t length)
{
    static const char codes[] = "1234567890!@#$%";
    std::string text;
    for (int i = 0; text.size() + 3 <= length; ++i) {
        text += '`';
        text += codes[(number + i) % 15];
        text += char('a' + (number + i) % 26);
        if (text.size() + 1 < length && i % 2 == 0)
            text += ' ';
    }
    return text;
}

std::string PlainText(int number, std::size_t length)
{
    std::string text;
    while (text.size() < length)
        text += char('a' + (number + int(text.size())) % 26);
    return text;
}

template <class MakeText>
TMonsterRoster MakeRoster(MakeText makeText)
{
    TMonsterRoster roster;
    for (int n = 1; n <= MonsterCount; ++n) {
        TMonster& m = roster[n];
        m.Name.Assign(makeText(n, 60));
        m.Weapon.Assign(makeText(n + 1, 60));
        m.Death.Assign(makeText(n + 2, 100));
        m.HitPoints = 1000 + n;
        m.ExpPoints = 2000 + n;
        m.Strength = 3000 + n;
        m.Gold = 4000 + n;
    }
    return roster;
}

TMonedit* window = nullptr;

void StartAtRecord1(const TMonsterRoster& roster)
{
    window->Monsters = roster;
    window->Current = 1;
    window->ShowMonster(1, window->Monsters);
}

void NextClickOn(benchmark::State& state, const TMonsterRoster& roster)
{
    StartAtRecord1(roster);
    for (auto _ : state)
        window->NextClick();
    state.SetItemsProcessed(state.iterations());
}

void BM_NextClickColourCoded(benchmark::State& state)
{
    static const TMonsterRoster roster = MakeRoster(CodedText);
    NextClickOn(state, roster);
}

void BM_NextClickDenselyCoded(benchmark::State& state)
{
    static const TMonsterRoster roster = MakeRoster(DenselyCodedText);
    NextClickOn(state, roster);
}

void BM_NextClickPlainText(benchmark::State& state)
{
    static const TMonsterRoster roster = MakeRoster(PlainText);
    NextClickOn(state, roster);
}

// Counts the paints of the window's widgets.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->window() == WidgetOf(*window))
            ++paints;
        return false;
    }
};

// A click on the Next picture as the window system hands it to the toolkit,
// then the event loop until the window has painted the new record and
// handed the frame to the display.
void RealNextClickOn(benchmark::State& state, const TMonsterRoster& roster)
{
    StartAtRecord1(roster);
    QWindow* handle = WidgetOf(*window)->windowHandle();
    const QPoint at = WidgetOf(window->Next)->geometry().center();
    PaintCounter counter;
    QCoreApplication::instance()->installEventFilter(&counter);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        const int before = counter.paints;
        QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, at);
        while (counter.paints == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QGuiApplication::sync();
    }
    QCoreApplication::instance()->removeEventFilter(&counter);
    state.SetItemsProcessed(state.iterations());
}

void BM_RealClickColourCoded(benchmark::State& state)
{
    static const TMonsterRoster roster = MakeRoster(CodedText);
    RealNextClickOn(state, roster);
}

void BM_RealClickPlainText(benchmark::State& state)
{
    static const TMonsterRoster roster = MakeRoster(PlainText);
    RealNextClickOn(state, roster);
}

BENCHMARK(BM_NextClickPlainText)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NextClickColourCoded)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NextClickDenselyCoded)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RealClickPlainText)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RealClickColourCoded)->Unit(benchmark::kMicrosecond);

// Keeps the time per iteration of every run, for the ratios at the end.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                seconds[run.benchmark_name()] = run.real_accumulated_time / double(run.iterations);
    }
    std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    benchmark::Initialize(&argc, argv);
    Application application(argc, argv);
    SetBeepHandler([] {});

    // An empty monster file: the window starts without its warning.
    const ScratchFolder scratch("monedit-bench-");
    QDir::setCurrent(QString::fromStdString(scratch.File()));
    SaveRoster(TMonsterRoster{});
    TMonedit editor;
    editor.Show();
    (void)QTest::qWaitForWindowExposed(WidgetOf(editor));
    (void)QTest::qWaitFor([&] { return editor.FirstFrameOnScreen(); });  // it takes input from then on
    window = &editor;

    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // name, its plain-text baseline, the aim in seconds
    const struct {
        const char* name;
        const char* plain;
        double aim;
    } results[] = {
        {"BM_NextClickColourCoded", "BM_NextClickPlainText", 0.5e-3},
        {"BM_NextClickDenselyCoded", "BM_NextClickPlainText", 0},
        {"BM_RealClickColourCoded", "BM_RealClickPlainText", 1e-3},
    };
    for (const auto& r : results) {
        const auto coded = reporter.seconds.find(r.name);
        const auto plain = reporter.seconds.find(r.plain);
        if (coded == reporter.seconds.end() || plain == reporter.seconds.end())
            continue;
        std::printf("%s: %.1f us, %.2f times the plain texts' %.1f us", r.name, coded->second * 1e6,
                    coded->second / plain->second, plain->second * 1e6);
        if (r.aim > 0)
            std::printf("; aim at most %.0f us: %s", r.aim * 1e6, coded->second <= r.aim ? "met" : "MISSED");
        std::printf("\n");
    }
    window = nullptr;
    return 0;
}
