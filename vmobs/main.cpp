// vmobs: exports, imports, checks, compares and shows the monster file of the
// Varnholt door game from the command line.

#include "platform/core/Errors.h"
#include "platform/core/SafeWrite.h"
#include "vmobs/CommandLine.h"
#include "vmobs/Commands.h"
#include "vmobs/Output.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
try {
    IgnoreFileSizeSignal();
    ParsedCommandLine parsed;
    try {
        parsed = ParseCommandLine(argc, argv, MONEDIT_VERSION);
    } catch (const EUsageError& e) {
        std::fprintf(stderr, "vmobs: %s\nTry 'vmobs --help' for more information.\n", e.what());
        return int(ExitStatus::Trouble);
    }
    std::string out = std::move(parsed.Text);
    const ExitStatus status = parsed.Invoked.Run ? parsed.Invoked.Run(parsed.Invoked, out) : ExitStatus::Success;
    try {
        WriteStandardOutput(out);
    } catch (const EOutputError& e) {
        SayError("standard output: " + Explained(e));
        return int(ExitStatus::Trouble);
    }
    return int(status);
} catch (const std::exception& e) {
    // Running out of memory among them, which would otherwise end the
    // command with the C++ library's abort and its words.
    std::fprintf(stderr, "vmobs: %s\n", ErrorText(e).c_str());
    return int(ExitStatus::Trouble);
}
