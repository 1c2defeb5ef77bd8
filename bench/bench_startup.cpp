// Start-up: the time from starting the process to its first painted frame,
// and the peak memory, of the editor (with a monster file present, About box
// included) against a bare Qt program that shows one 620 x 428 picture (and,
// to tell the cost of the fonts apart, the same with one line of text),
// measured side by side, alternating, in the same run: first on the offscreen
// platform, then on a private Xvfb display when Xvfb is installed.
//
//   bench_startup [rounds]
//
// Both children report the monotonic clock at their first frame; peak memory
// is each child's ru_maxrss as wait4() returns it.

#include "roster/MonsterFile.h"
#include "roster/StockMonsters.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Sample {
    double milliseconds;
    long peakKilobytes;
};

struct Program {
    const char* label;
    std::string path;
    std::vector<std::string> arguments;
    std::vector<Sample> samples;
};

long long monotonicNanoseconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "bench_startup: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

// The environment of this process with the given variables replaced.
std::vector<std::string> environmentWith(const std::vector<std::string>& settings)
{
    std::vector<std::string> result;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        const bool replaced = std::any_of(settings.begin(), settings.end(), [&](const std::string& s) {
            return s.starts_with(name + "=");
        });
        if (!replaced && name != "DESKTOP_STARTUP_ID" && name != "XDG_ACTIVATION_TOKEN")
            result.push_back(text);
    }
    result.insert(result.end(), settings.begin(), settings.end());
    return result;
}

std::vector<char*> pointers(std::vector<std::string>& strings)
{
    std::vector<char*> result;
    for (std::string& s : strings)
        result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

// Starts program in directory with the environment, waits for it and returns
// the time to its reported first frame and its peak memory.
std::optional<Sample> runOnce(const Program& program, const fs::path& directory,
                              std::vector<std::string> environment)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        fail("pipe");
    std::vector<std::string> arguments{program.path};
    arguments.insert(arguments.end(), program.arguments.begin(), program.arguments.end());
    std::vector<char*> argv = pointers(arguments);
    std::vector<char*> envp = pointers(environment);

    const long long started = monotonicNanoseconds();
    const pid_t child = fork();
    if (child < 0)
        fail("fork");
    if (child == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        if (const int null = open("/dev/null", O_WRONLY); null >= 0)
            dup2(null, STDERR_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        if (chdir(directory.c_str()) == 0)
            execve(program.path.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    std::string output;
    char buffer[64];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, std::size_t(n));
    close(pipeEnds[0]);

    int status = 0;
    rusage usage {};
    if (wait4(child, &status, 0, &usage) != child)
        fail("wait4");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || output.empty()) {
        std::fprintf(stderr, "bench_startup: %s ended without a frame (status %d)\n", program.label, status);
        return std::nullopt;
    }
    return Sample{double(std::stoll(output) - started) / 1e6, usage.ru_maxrss};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void printRound(const char* platform, const Program& bare, const Program& text, const Program& editor)
{
    auto times = [](const Program& p) {
        std::vector<double> t;
        for (const Sample& s : p.samples)
            t.push_back(s.milliseconds);
        return t;
    };
    auto peak = [](const Program& p) {
        long kb = 0;
        for (const Sample& s : p.samples)
            kb = std::max(kb, s.peakKilobytes);
        return kb;
    };
    std::printf("\n%s, %zu runs each\n", platform, editor.samples.size());
    std::printf("  %-34s %10s %10s %12s\n", "", "median ms", "min ms", "peak MB");
    for (const Program* p : {&bare, &text, &editor}) {
        const std::vector<double> t = times(*p);
        std::printf("  %-34s %10.1f %10.1f %12.1f\n", p->label, median(t),
                    *std::min_element(t.begin(), t.end()), double(peak(*p)) / 1024.0);
    }
    const double ratio = median(times(editor)) / median(times(bare));
    const double extraMegabytes = double(peak(editor) - peak(bare)) / 1024.0;
    std::printf("  start-up ratio editor / bare: %.2fx (aim: at most 1.25x)%s\n", ratio,
                ratio <= 1.25 ? "" : "  ABOVE AIM");
    std::printf("  peak memory editor - bare:    %+.1f MB (aim: at most 10 MB)%s\n", extraMegabytes,
                extraMegabytes <= 10.0 ? "" : "  ABOVE AIM");
    std::printf("  for comparison, editor / bare with one line of text: %.2fx\n",
                median(times(editor)) / median(times(text)));
}

void measure(const char* platform, Program bare, Program text, Program editor, const fs::path& gameDirectory,
             const std::vector<std::string>& settings, int rounds)
{
    const std::vector<std::string> environment = environmentWith(settings);
    for (int round = -1; round < rounds; ++round) {  // round -1 warms the caches
        for (Program* p : {&bare, &text, &editor}) {
            const std::optional<Sample> sample = runOnce(*p, gameDirectory, environment);
            if (!sample) {
                std::printf("\n%s: %s did not start\n", platform, p->label);
                return;
            }
            if (round >= 0)
                p->samples.push_back(*sample);
        }
    }
    printRound(platform, bare, text, editor);
}

// A private Xvfb display: its number, or nothing when Xvfb is not there.
struct XServer {
    pid_t pid = -1;
    std::string display;

    XServer()
    {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
            fail("pipe");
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

fs::path scratchDirectory(const char* pattern)
{
    std::string name = (fs::temp_directory_path() / pattern).string();
    if (!mkdtemp(name.data()))
        fail("mkdtemp");
    return name;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const fs::path here = fs::read_symlink("/proc/self/exe").parent_path();
    const Program bare{"bare Qt program, one picture", (here / "startup_bare").string(), {}, {}};
    const Program text{"bare Qt program, picture and text", (here / "startup_bare").string(), {"text"}, {}};
    const Program editor{"editor with vmobs.dat and About box", (here / "startup_editor").string(), {}, {}};

    const fs::path game = scratchDirectory("monedit-bench-game-XXXXXX");
    const fs::path runtime = scratchDirectory("monedit-bench-runtime-XXXXXX");
    TMonsterRoster roster;
    for (int n = 1; n <= MonsterCount; ++n)
        LoadDefaultMonster(n, roster);
    SaveRoster(roster, (game / MonsterFile).string());

    const std::string runtimeSetting = "XDG_RUNTIME_DIR=" + runtime.string();
    measure("offscreen platform", bare, text, editor, game, {"QT_QPA_PLATFORM=offscreen", runtimeSetting}, rounds);
    {
        XServer server;
        if (server.display.empty())
            std::printf("\nXvfb: not available, skipped\n");
        else
            measure("Xvfb (xcb platform)", bare, text, editor, game,
                    {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.display, runtimeSetting}, rounds);
    }
    fs::remove_all(game);
    fs::remove_all(runtime);
    return 0;
}
