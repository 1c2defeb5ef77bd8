// vmobs: exports, imports, checks, compares and shows the monster file of the
// Varnholt door game from the command line.

#include "platform/core/Errors.h"
#include "platform/core/SafeWrite.h"
#include "vmobs/CommandLine.h"
#include "vmobs/Commands.h"
#include "vmobs/Output.h"
#include "vmobs/Printable.h"

#include <cstdio>
#include <exception>

#ifdef _WIN32
#include "platform/core/Win32Path.h"

#include <fcntl.h>
#include <io.h>
#include <string>
#include <vector>
#include <windows.h>
#endif

namespace {

int RunVmobs(int argc, char** argv)
try {
    IgnoreFileSizeSignal();
    ParsedCommandLine parsed;
    try {
        parsed = ParseCommandLine(argc, argv, MONEDIT_VERSION);
    } catch (const EUsageError& e) {
        // One line, whatever the words of the command line hold.
        std::fprintf(stderr, "vmobs: %s\nTry 'vmobs --help' for more information.\n", Printable(e.what()).c_str());
        return int(ExitStatus::Trouble);
    }
    std::string out = std::move(parsed.text);
    const ExitStatus status = parsed.invoked.run ? parsed.invoked.run(parsed.invoked, out) : ExitStatus::Success;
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
    std::fprintf(stderr, "vmobs: %s\n", Printable(ErrorText(e)).c_str());
    return int(ExitStatus::Trouble);
}

} // namespace

#ifdef _WIN32
// The arguments come as UTF-16 and go on as UTF-8, the encoding of every
// name and text inside; the console shows UTF-8, and standard input and
// output carry the tables' bytes as they are, with no CR added or taken.
// Standard error is binary too, so that its lines end in LF as those of
// standard output do (the CSV's own CRLF aside), in a file or a pipe alike.
int wmain(int argc, wchar_t** argv)
{
    ::SetConsoleOutputCP(CP_UTF8);
    ::_setmode(::_fileno(stdin), _O_BINARY);
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.push_back(Narrowed(argv[i]));
    std::vector<char*> pointers;
    for (std::string& argument : arguments)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    return RunVmobs(argc, pointers.data());
}
#else
int main(int argc, char** argv)
{
    return RunVmobs(argc, argv);
}
#endif
