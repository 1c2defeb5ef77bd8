// The monster file's load and save against the plainest system calls that
// move the same 31,309 bytes, measured in the same run; the ratios are printed
// at the end.

#include "roster/MonsterFile.h"
#include "roster/FileLayout.h"
#include "tests/scratch/ScratchFolder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <map>
#include <random>
#include <string>
#include <unistd.h>

namespace {

// A scratch folder holding a monster file of random bytes.
class Scratch {
public:
    Scratch() : dir_("monedit-bench-")
    {
        std::mt19937 engine(1);
        for (auto& b : image_)
            b = static_cast<unsigned char>(engine());
        Write(File());
    }

    std::string Dir() const { return dir_.File(); }
    std::string File() const { return dir_.File(MonsterFile); }
    std::string Temp() const { return dir_.File("raw.tmp"); }
    FileImage& Image() { return image_; }

    void Write(const std::string& path) const
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        // The order of the tests matters: a failed open stops the chain before fd is used. A short
        // write counts as a failure, since the baseline must move the whole image in one call. The
        // fsync is part of the time BM_RawWriteRename measures.
        if (fd < 0 || ::write(fd, image_.data(), image_.size()) != ssize_t(image_.size()) || ::fsync(fd) != 0
            || ::close(fd) != 0)
            std::abort();
    }

private:
    ScratchFolder dir_;
    FileImage image_;
};

// One directory shared by all four benchmarks, made at the first call and removed at normal exit.
// main makes that call before the benchmarks run, so the set-up falls in no measured time.
Scratch& TheScratch()
{
    static Scratch scratch;
    return scratch;
}

void BM_RawRead(benchmark::State& state)
{
    auto& scratch = TheScratch();
    const std::string file = scratch.File();
    FileImage buffer;
    // Opening and closing belong to each pass because LoadRoster is given a path too, not an open
    // file.
    for (auto _ : state) {
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        benchmark::DoNotOptimize(::read(fd, buffer.data(), buffer.size()));
        ::close(fd);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RawRead);

void BM_LoadRoster(benchmark::State& state)
{
    const std::string file = TheScratch().File();
    // Built once outside the loop and filled again on each pass, so its construction is not timed.
    TMonsterRoster monsters;
    for (auto _ : state) {
        LoadRoster(monsters, file);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LoadRoster);

// Write a new file, flush it, rename it over the old one: nothing checked.
void BM_RawWriteRename(benchmark::State& state)
{
    auto& scratch = TheScratch();
    const std::string file = scratch.File();
    const std::string temp = scratch.Temp();
    // Each rename uses up the temporary file, so the next pass creates it anew. The bytes are
    // those the constructor wrote, so the monster file keeps its content.
    for (auto _ : state) {
        scratch.Write(temp);
        ::rename(temp.c_str(), file.c_str());
    }
}
BENCHMARK(BM_RawWriteRename);

void BM_SaveRoster(benchmark::State& state)
{
    auto& scratch = TheScratch();
    const std::string file = scratch.File();
    TMonsterRoster monsters;
    // Decoding happens once, before timing starts; the loop measures the save alone.
    DecodeRoster(monsters, scratch.Image());
    for (auto _ : state)
        SaveRoster(monsters, file);
}
BENCHMARK(BM_SaveRoster);

// Prints as usual and keeps each benchmark's real time per iteration.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // Aggregates such as means are left out, and so are failed runs. When a benchmark is
        // repeated, the last repetition's time replaces the earlier ones under the same name.
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                times_[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    // Both times are in the same unit, so it cancels out: 30 measured against 20 prints 1.50x. If
    // a filter left out either benchmark, no line is printed.
    void PrintRatio(const char* label, const std::string& measured, const std::string& baseline) const
    {
        const auto m = times_.find(measured);
        const auto b = times_.find(baseline);
        if (m != times_.end() && b != times_.end() && b->second > 0)
            std::printf("%-40s %6.2fx\n", label, m->second / b->second);
    }

private:
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Initialize has already taken its own flags out of argv, so whatever remains is a mistake;
    // leaving here comes before the scratch directory is made.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::printf("Scratch directory: %s\n", TheScratch().Dir().c_str());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.PrintRatio("LoadRoster / raw read:", "BM_LoadRoster", "BM_RawRead");
    reporter.PrintRatio("SaveRoster / raw write-and-rename:", "BM_SaveRoster", "BM_RawWriteRename");
    return 0;
}
