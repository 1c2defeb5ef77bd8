#pragma once
// A program that a test runs and looks at from outside, on both systems:
// started with its arguments as they are (no shell between), standard input
// given as bytes, standard output and standard error read to their end as
// bytes, its exit status, or that it was killed. A program can run while the
// test goes on (two imports at once, a lock held meanwhile): WaitForOutput
// waits for a word that it prints when it is ready.
//
// Input is fed, and output read, while the test waits in WaitForOutput or
// Wait, so that neither side stalls on a full pipe; a program left running
// in between gets only what its pipes hold.

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct ProgramEnd {
    int exitCode = -1;      // its exit status; -1 when it did not exit of itself
    int signal = 0;         // POSIX: the signal that ended it, or 0
    bool timedOut = false;  // Wait's time ran out first, and the program was killed
    std::string out;        // standard output, as written
    std::string err;        // standard error, as written

    bool Exited(int code) const { return exitCode == code && !timedOut; }
};

struct ProgramOptions {
    std::string input{};   // standard input, closed after it
    std::string folder{};  // the working folder (UTF-8); empty: the test's own
    // Variables set (UTF-8) over the test's own environment, and ones taken away.
    std::vector<std::pair<std::string, std::string>> environment{};
    std::vector<std::string> unset{};
};

class Program {
public:
    // Starts command[0] (looked up in PATH when it names no folder) with the
    // rest as its arguments; throws std::runtime_error when it cannot start.
    explicit Program(const std::vector<std::string>& command, const ProgramOptions& options = {});
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    // A program still running is killed, and waited for.
    ~Program();

    // Until standard output holds text (what came stays for Wait's out);
    // false when the program ended or the time ran out before.
    bool WaitForOutput(std::string_view text, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Until it ends, feeding its input and reading its output; past the
    // timeout it is killed and the end says timedOut.
    ProgramEnd Wait(std::chrono::milliseconds timeout = std::chrono::seconds(60));
    void Kill();
    // The system's process id.
    long Id() const;

    struct Running;

private:
    std::unique_ptr<Running> running_;
};

// Starts the program and waits for its end.
inline ProgramEnd RunProgram(const std::vector<std::string>& command, const ProgramOptions& options = {},
                             std::chrono::milliseconds timeout = std::chrono::seconds(60))
{
    return Program(command, options).Wait(timeout);
}
