// vmobs: exports, imports, checks, compares and shows the monster file of the
// Varnholt door game from the command line.

#include "platform/core/Errors.h"
#include "platform/core/SafeWrite.h"
#include "vmobs/CommandLine.h"
#include "vmobs/Commands.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
try {
    IgnoreFileSizeSignal();
    QCoreApplication application(argc, argv);
    TInvocation invocation;
    try {
        invocation = ParseCommandLine(QCoreApplication::arguments());
    } catch (const EUsageError& e) {
        std::fprintf(stderr, "vmobs: %s\nTry 'vmobs --help' for more information.\n", e.what());
        return ExitTrouble;
    }
    switch (invocation.Command) {
    case TCommand::Help:
        std::fputs(HelpText(), stdout);
        return ExitSuccess;
    case TCommand::Version:
        std::printf("vmobs %s\n", VMOBS_VERSION);
        return ExitSuccess;
    case TCommand::Export:
        return RunExport(invocation);
    case TCommand::Import:
        return RunImport(invocation);
    case TCommand::Check:
        return RunCheck(invocation);
    case TCommand::Diff:
        return RunDiff(invocation);
    case TCommand::Show:
        return RunShow(invocation);
    }
    return ExitTrouble;
} catch (const std::exception& e) {
    // Running out of memory among them, which would otherwise end the
    // command with the C++ library's abort and its words.
    std::fprintf(stderr, "vmobs: %s\n", ErrorText(e).c_str());
    return ExitTrouble;
}
