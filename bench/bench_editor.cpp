// The cost of one Next click: the focus moves to the Next proxy and the next
// record is shown, its three texts rendered in colour. Measured on records
// whose texts carry colour codes, against the same click on plain texts.

#include "editor/Monedit.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"
#include "roster/MonsterFile.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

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

void NextClickOn(benchmark::State& state, const TMonsterRoster& roster)
{
    window->Monsters = roster;
    window->Current = 1;
    window->ShowMonster(1, window->Monsters);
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

BENCHMARK(BM_NextClickPlainText)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NextClickColourCoded)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NextClickDenselyCoded)->Unit(benchmark::kMicrosecond);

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
    QTemporaryDir scratch;
    QDir::setCurrent(scratch.path());
    SaveRoster(TMonsterRoster{});
    TMonedit editor;
    editor.Show();
    window = &editor;

    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto plain = reporter.seconds.find("BM_NextClickPlainText");
    if (plain != reporter.seconds.end()) {
        for (const char* name : {"BM_NextClickColourCoded", "BM_NextClickDenselyCoded"}) {
            const auto coded = reporter.seconds.find(name);
            if (coded == reporter.seconds.end())
                continue;
            std::printf("%s: %.1f us, %.2f times the plain texts' %.1f us; aim under 1 ms: %s\n", name,
                        coded->second * 1e6, coded->second / plain->second, plain->second * 1e6,
                        coded->second < 1e-3 ? "met" : "MISSED");
        }
    }
    window = nullptr;
    return 0;
}
