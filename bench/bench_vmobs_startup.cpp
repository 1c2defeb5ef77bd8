// Start-up of vmobs: the time from starting the process to its end, for
// "vmobs show 1" on a stock monster file and for "vmobs --version", against a
// bare C++ program that reads the same file and prints a few lines (the
// baseline: none of vmobs' own costs). All programs run in the same rounds,
// in an order that rotates from round to round; each round gives each
// program's ratio to the baseline, and the median and spread of those ratios
// are the result.
//
//   bench_vmobs_startup [rounds] [other-vmobs]
//
// other-vmobs: a second vmobs (an older build, say) that runs in the same
// rounds; its ratio to this one is printed too.

#include "roster/MonsterFile.h"
#include "roster/StockMonsters.h"
#include "tests/scratch/ScratchFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Program {
    std::string label;
    std::vector<std::string> argv;
    std::vector<double> ms;  // one a round
};

double MonotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "bench_vmobs_startup: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

// Runs argv in the current directory, its output thrown away; the time it
// took in ms.
double RunOnce(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const double started = MonotonicMs();
    pid_t pid;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        Fail("cannot start " + arguments[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        Fail("waitpid");
    const double took = MonotonicMs() - started;
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        Fail(arguments[0] + " did not succeed");
    return took;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::vector<double> Ratios(const Program& a, const Program& b)
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < a.ms.size(); ++i)
        ratios.push_back(a.ms[i] / b.ms[i]);
    return ratios;
}

void PrintRatio(const char* what, const std::vector<double>& ratios)
{
    std::vector<double> sorted = ratios;
    std::sort(sorted.begin(), sorted.end());
    std::printf("  %-34s median %6.2f  (middle half %.2f .. %.2f)\n", what, Median(ratios),
                sorted[sorted.size() / 4], sorted[sorted.size() * 3 / 4]);
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(4, std::atoi(argv[1])) : 41;
    const std::string other = argc > 2 ? fs::absolute(argv[2]).string() : "";
    const fs::path here = fs::canonical("/proc/self/exe").parent_path();
    const std::string vmobs = (here.parent_path() / "vmobs" / "vmobs").string();
    const std::string bare = (here / "vmobs_bare").string();

    const ScratchFolder scratch("bench-vmobs-");
    const fs::path directory = scratch.Path();
    SaveRoster(StockRoster(), (directory / MonsterFile).string());
    if (chdir(directory.c_str()) != 0)
        Fail("chdir");

    for (const std::vector<std::string>& command : {std::vector<std::string>{"show", "1"}, std::vector<std::string>{"--version"}}) {
        std::vector<Program> programs{{"baseline", {bare}, {}}, {"vmobs", {vmobs}, {}}};
        if (!other.empty())
            programs.push_back({"other", {other}, {}});
        for (std::size_t p = 1; p < programs.size(); ++p)
            programs[p].argv.insert(programs[p].argv.end(), command.begin(), command.end());
        for (Program& program : programs)
            RunOnce(program.argv);  // warm the page cache
        for (int round = 0; round < rounds; ++round)
            for (std::size_t k = 0; k < programs.size(); ++k) {
                Program& program = programs[(std::size_t(round) + k) % programs.size()];
                program.ms.push_back(RunOnce(program.argv));
            }
        std::string shown;
        for (const std::string& word : command)
            shown += " " + word;
        std::printf("vmobs%s, %d rounds, rotating order:\n", shown.c_str(), rounds);
        for (const Program& program : programs)
            std::printf("  %-10s median %7.3f ms\n", program.label.c_str(), Median(program.ms));
        PrintRatio("vmobs / baseline", Ratios(programs[1], programs[0]));
        if (!other.empty()) {
            PrintRatio("other / baseline", Ratios(programs[2], programs[0]));
            PrintRatio("other / vmobs (how much faster)", Ratios(programs[2], programs[1]));
        }
    }
    return 0;
}
