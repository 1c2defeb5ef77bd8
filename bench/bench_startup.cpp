// Start-up: the time from starting the process to the first frame of its
// window on the display, and the peak memory, of the editor (the program's
// own start-up function, with a monster file present) against a bare Qt
// program that shows one picture made in memory and one line of text. Both
// run in the same rounds, A/B then B/A in turn, first on the offscreen
// platform, then on a private Xvfb display when Xvfb is installed; each
// round gives a ratio, and the median and spread of those ratios are the
// result. Last, the editor's wake-ups a second once its About box is closed.
//
//   bench_startup [rounds]       (15 rounds when not given)
//
// Children get a clean environment: no session bus (so none is started for
// them), a private runtime directory, their own process group, which is
// killed after each run, so that nothing they start outlives them.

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
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// One run: when each named window's first frame was on the display, in ms
// from the start of the process, and the peak memory.
struct Sample {
    std::map<std::string, double> frameMs;
    double peakMegabytes = 0;
};

struct Program {
    const char* label;
    std::string path;
    std::vector<std::string> arguments;
    std::string window;  // the window whose first frame counts
};

long long MonotonicNanoseconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "bench_startup: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

// What a child gets: only what it needs to find its libraries, fonts and
// display, and nothing that starts or reaches a desktop session.
std::vector<std::string> CleanEnvironment(const std::vector<std::string>& settings)
{
    std::vector<std::string> result{"PATH=/usr/bin:/bin", "LANG=C.UTF-8", "DBUS_SESSION_BUS_ADDRESS=disabled:"};
    if (const char* home = std::getenv("HOME"))
        result.push_back(std::string("HOME=") + home);  // the font cache
    result.insert(result.end(), settings.begin(), settings.end());
    return result;
}

std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    std::vector<char*> result;
    for (std::string& s : strings)
        result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

struct Child {
    pid_t pid = -1;
    int output = -1;  // the read end of its standard output
};

Child Start(const Program& program, const std::vector<std::string>& extraArguments, const fs::path& directory,
            std::vector<std::string> environment)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        Fail("pipe");
    std::vector<std::string> arguments{program.path};
    arguments.insert(arguments.end(), program.arguments.begin(), program.arguments.end());
    arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
    std::vector<char*> argv = Pointers(arguments);
    std::vector<char*> envp = Pointers(environment);
    const pid_t pid = fork();
    if (pid < 0)
        Fail("fork");
    if (pid == 0) {
        setpgid(0, 0);
        dup2(pipeEnds[1], STDOUT_FILENO);
        if (const int null = open("/dev/null", O_WRONLY); null >= 0)
            dup2(null, STDERR_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        if (chdir(directory.c_str()) == 0)
            execve(program.path.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    setpgid(pid, pid);
    close(pipeEnds[1]);
    return {pid, pipeEnds[0]};
}

// Kills what is left of the child's process group.
void EndGroup(pid_t pid)
{
    kill(-pid, SIGKILL);
}

// Starts program, waits for it and returns the times of its reported frames
// and its peak memory.
std::optional<Sample> RunOnce(const Program& program, const fs::path& directory,
                              const std::vector<std::string>& environment)
{
    const long long started = MonotonicNanoseconds();
    const Child child = Start(program, {}, directory, environment);
    std::string output;
    char buffer[256];
    for (ssize_t n; (n = read(child.output, buffer, sizeof buffer)) > 0;)
        output.append(buffer, std::size_t(n));
    close(child.output);

    int status = 0;
    rusage usage {};
    if (wait4(child.pid, &status, 0, &usage) != child.pid)
        Fail("wait4");
    EndGroup(child.pid);
    Sample sample;
    std::istringstream lines(output);
    std::string window;
    for (long long at; lines >> window >> at;)
        sample.frameMs[window] = double(at - started) / 1e6;
    sample.peakMegabytes = double(usage.ru_maxrss) / 1024.0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !sample.frameMs.contains(program.window)) {
        std::fprintf(stderr, "bench_startup: %s ended without a frame (status %d)\n", program.label, status);
        return std::nullopt;
    }
    return sample;
}

double Quantile(std::vector<double> values, double q)
{
    std::sort(values.begin(), values.end());
    const double at = q * double(values.size() - 1);
    const std::size_t below = std::size_t(at);
    const std::size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (at - double(below));
}

double Median(const std::vector<double>& values)
{
    return Quantile(values, 0.5);
}

void PrintSpread(const char* what, const std::vector<double>& values, const char* unit)
{
    std::printf("  %-44s median %7.2f%s   quartiles %.2f-%.2f   range %.2f-%.2f\n", what, Median(values), unit,
                Quantile(values, 0.25), Quantile(values, 0.75), *std::min_element(values.begin(), values.end()),
                *std::max_element(values.begin(), values.end()));
}

void Measure(const char* platform, const Program& bare, const Program& editor, const fs::path& gameDirectory,
             const std::vector<std::string>& settings, int rounds)
{
    const std::vector<std::string> environment = CleanEnvironment(settings);
    std::vector<double> bareMs, editorMs, aboutMs, ratios, bareMb, editorMb, extraMb;
    for (int round = -1; round < rounds; ++round) {  // round -1 warms the caches
        // A/B, then B/A: neither program always runs right after the other.
        const bool bareFirst = round % 2 == 0;
        std::optional<Sample> bareSample, editorSample;
        for (int turn = 0; turn < 2; ++turn) {
            const bool runBare = (turn == 0) == bareFirst;
            std::optional<Sample>& sample = runBare ? bareSample : editorSample;
            sample = RunOnce(runBare ? bare : editor, gameDirectory, environment);
            if (!sample) {
                std::printf("\n%s: %s did not start\n", platform, (runBare ? bare : editor).label);
                return;
            }
        }
        if (round < 0)
            continue;
        const double b = bareSample->frameMs[bare.window];
        const double e = editorSample->frameMs[editor.window];
        bareMs.push_back(b);
        editorMs.push_back(e);
        if (editorSample->frameMs.contains("AboutBox"))
            aboutMs.push_back(editorSample->frameMs["AboutBox"]);
        ratios.push_back(e / b);
        bareMb.push_back(bareSample->peakMegabytes);
        editorMb.push_back(editorSample->peakMegabytes);
        extraMb.push_back(editorSample->peakMegabytes - bareSample->peakMegabytes);
    }
    std::printf("\n%s, %d rounds (A/B and B/A in turn)\n", platform, rounds);
    PrintSpread(bare.label, bareMs, " ms");
    PrintSpread(editor.label, editorMs, " ms");
    if (!aboutMs.empty())
        PrintSpread("editor: About box's first frame", aboutMs, " ms");
    PrintSpread("per-round ratio editor / bare", ratios, "x ");
    PrintSpread("peak memory, bare", bareMb, " MB");
    PrintSpread("peak memory, editor", editorMb, " MB");
    PrintSpread("per-round peak memory editor - bare", extraMb, " MB");
    const double ratio = Median(ratios);
    const double extra = Median(extraMb);
    std::printf("  start-up: %.2fx the bare program (aim: at most 1.25x) %s\n", ratio, ratio <= 1.25 ? "met" : "ABOVE AIM");
    std::printf("  peak memory: %+.1f MB over the bare program (aim: at most 5 MB) %s\n", extra,
                extra <= 5.0 ? "met" : "ABOVE AIM");
}

// The context switches (voluntary and not) of a thread so far: each time it
// wakes up from waiting costs one.
long ContextSwitchesOf(const fs::path& task)
{
    std::ifstream status(task / "status");
    long total = 0;
    for (std::string line; std::getline(status, line);)
        if (line.find("ctxt_switches:") != std::string::npos)
            total += std::atol(line.substr(line.find(':') + 1).c_str());
    return total;
}

struct Wakeups {
    long mainThread = 0;
    long allThreads = 0;
};

Wakeups ContextSwitches(pid_t pid)
{
    const fs::path process = "/proc/" + std::to_string(pid);
    Wakeups count{ContextSwitchesOf(process / "task" / std::to_string(pid)), 0};
    std::error_code error;
    for (const fs::directory_entry& task : fs::directory_iterator(process / "task", error))
        count.allThreads += ContextSwitchesOf(task.path());
    return count;
}

// Starts the editor, lets it close its About box, and counts its wake-ups
// over a few seconds of doing nothing.
void MeasureIdle(const char* platform, const Program& editor, const fs::path& gameDirectory,
                 const std::vector<std::string>& settings)
{
    const Child child = Start(editor, {"idle"}, gameDirectory, CleanEnvironment(settings));
    pollfd ready{child.output, POLLIN, 0};
    std::string output;
    char buffer[256];
    while (output.find("idle\n") == std::string::npos && poll(&ready, 1, 10000) == 1) {
        const ssize_t n = read(child.output, buffer, sizeof buffer);
        if (n <= 0)
            break;
        output.append(buffer, std::size_t(n));
    }
    if (output.find("idle\n") != std::string::npos) {
        timespec settle{0, 500'000'000};
        nanosleep(&settle, nullptr);
        const Wakeups before = ContextSwitches(child.pid);
        const long long from = MonotonicNanoseconds();
        timespec span{3, 0};
        nanosleep(&span, nullptr);
        const Wakeups after = ContextSwitches(child.pid);
        const double seconds = double(MonotonicNanoseconds() - from) / 1e9;
        const double main = double(after.mainThread - before.mainThread) / seconds;
        const double all = double(after.allThreads - before.allThreads) / seconds;
        std::printf("\n%s, idle after the About box closed, wake-ups a second:\n", platform);
        std::printf("  main thread %.1f (aim: at most 12) %s; all threads %.1f\n", main,
                    main <= 12.0 ? "met" : "ABOVE AIM", all);
        std::printf("  (each marquee tick sets the title; the X server answers with property events,\n"
                    "  which wake the toolkit's X reader thread and through it the main thread)\n");
    } else {
        std::printf("\n%s: the editor did not get to idle\n", platform);
    }
    close(child.output);
    kill(child.pid, SIGKILL);
    waitpid(child.pid, nullptr, 0);
    EndGroup(child.pid);
}

// A private Xvfb display: its number, or nothing when Xvfb is not there.
struct XServer {
    pid_t pid = -1;
    std::string display;

    XServer()
    {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
            Fail("pipe");
        pid = fork();
        if (pid == 0) {
            close(pipeEnds[0]);
            if (const int null = open("/dev/null", O_WRONLY); null >= 0)
                dup2(null, STDERR_FILENO);
            const std::string fd = std::to_string(pipeEnds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-noreset",
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeEnds[1]);
        // The server writes the number and the line end separately; it dies
        // when the pipe is closed before the second write.
        std::string number;
        for (char c; read(pipeEnds[0], &c, 1) == 1 && c != '\n';)
            number += c;
        close(pipeEnds[0]);
        if (!number.empty())
            display = ":" + number;
    }
    ~XServer()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const fs::path here = fs::read_symlink("/proc/self/exe").parent_path();
    const Program bare{"bare Qt program: picture and a line of text", (here / "startup_bare").string(), {}, "bare"};
    const Program editor{"editor with vmobs.dat", (here / "startup_editor").string(), {}, "Monedit"};

    const ScratchFolder gameFolder("monedit-bench-game-");
    const ScratchFolder runtimeFolder("monedit-bench-runtime-");  // mode 0700
    const fs::path game = gameFolder.Path();
    const fs::path runtime = runtimeFolder.Path();
    SaveRoster(StockRoster(), (game / MonsterFile).string());

    const std::string runtimeSetting = "XDG_RUNTIME_DIR=" + runtime.string();
    std::printf("First frame on the display, in ms from the start of the process.\n");
    Measure("offscreen platform", bare, editor, game, {"QT_QPA_PLATFORM=offscreen", runtimeSetting}, rounds);
    {
        XServer server;
        if (server.display.empty()) {
            std::printf("\nXvfb: not available, skipped\n");
        } else {
            const std::vector<std::string> x11{"QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.display, runtimeSetting};
            Measure("Xvfb (xcb platform)", bare, editor, game, x11, rounds);
            MeasureIdle("Xvfb (xcb platform)", editor, game, x11);
        }
    }
    return 0;
}
