// vmobs: exports, imports, checks, compares and shows the monster file of the
// Varnholt door game from the command line.

#include "platform/core/SafeWrite.h"
#include "vmobs/CommandLine.h"
#include "vmobs/Commands.h"
#include "vmobs/Output.h"

#include <cstdio>

int main(int argc, char** argv)
{
    IgnoreFileSizeSignal();
    TParsedCommandLine parsed;
    try {
        parsed = ParseCommandLine(argc, argv, VMOBS_VERSION);
    } catch (const EUsageError& e) {
        std::fprintf(stderr, "vmobs: %s\nTry 'vmobs --help' for more information.\n", e.what());
        return ExitTrouble;
    }
    std::string out = std::move(parsed.Text);
    const int status = parsed.Invocation.Run ? parsed.Invocation.Run(parsed.Invocation, out) : ExitSuccess;
    try {
        WriteStandardOutput(out);
    } catch (const EOutputError& e) {
        SayError("standard output: " + Explained(e));
        return ExitTrouble;
    }
    return status;
}
