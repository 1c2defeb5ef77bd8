#include "editor/CommandLine.h"

#include "platform/Application.h"
#include "platform/Console.h"
#include "platform/core/StateFolder.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr char ProgramName[] = "monedit";

constexpr char HelpText[] =
    "Usage: monedit [--help | --version]\n"
    "\n"
    "Varnholt Monster Editor: changes the names, weapons, death messages, hit\n"
    "points, experience, strength and gold of the 131 monsters of the Varnholt\n"
    "door game, showing the game's colour codes in colour.\n"
    "\n"
    "The editor reads and writes vmobs.dat in the current directory and nowhere\n"
    "else, so start it in the game's directory. When there is no vmobs.dat it\n"
    "says so and starts from the game's stock monsters; Quit & Save then creates\n"
    "the file. Changes that were never saved (the session ended without Quit &\n";
constexpr char HelpOptions[] =
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n";

// The option's name without its one or two leading dashes, or empty for an
// argument that is no option.
std::string_view OptionName(std::string_view argument)
{
    if (argument.size() < 2 || argument[0] != '-')
        return {};
    argument.remove_prefix(argument[1] == '-' ? 2 : 1);
    return argument;
}

// For one of the toolkit's options, whether the next argument is its value;
// nothing for any other argument.
std::optional<bool> ToolkitOptionTakesValue(std::string_view argument)
{
    const std::string_view name = OptionName(argument);
    if (name.empty())
        return std::nullopt;
    for (const ToolkitOption& option : Application::ToolkitOptions())
        if (option.name == name)
            return option.takesValue;
    for (std::string_view prefix : Application::ToolkitValueOptions())
        if (name.size() > prefix.size() && name.substr(0, prefix.size()) == prefix)
            return false;
    return std::nullopt;
}

// One line on standard error, in the usual "program: problem" form.
int Refuse(const char* problem, std::string_view argument, const char* detail)
{
    SayOnConsole(ConsoleStream::Error, std::string(ProgramName) + ": " + problem + " '" + std::string(argument) + "' "
                                           + detail + "\n");
    return 2;
}

constexpr char TakesOnly[] = "(monedit takes only --help and --version)";

// The help or the version on standard output: a text that did not arrive
// whole (a full disk, a closed pipe) is a failure.
int Printed(const std::string& text)
{
    if (SayOnConsole(ConsoleStream::Output, text))
        return 0;
    const int error = errno;
    SayOnConsole(ConsoleStream::Error, std::string(ProgramName) + ": standard output: I/O error "
                                           + std::to_string(error) + " (" + std::strerror(error) + ")\n");
    return 2;
}

} // namespace

std::optional<int> HandleCommandLine(int argc, const char* const* argv)
{
    bool help = false;
    bool version = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i] ? argv[i] : "";
        if (argument == "--help") {
            help = true;
        } else if (argument == "--version") {
            version = true;
        } else if (const auto takesValue = ToolkitOptionTakesValue(argument)) {
            if (*takesValue && ++i == argc)
                return Refuse("option", argument, "needs a value");
        } else {
            return Refuse(OptionName(argument).empty() ? "unexpected argument" : "unknown option", argument,
                          TakesOnly);
        }
    }
    if (help)
        return Printed(std::string(HelpText) + UserStateFolderHelp() + HelpOptions);
    if (version)
        return Printed(std::string(ProgramName) + " " + MONEDIT_VERSION + "\n");
    return std::nullopt;
}

void ReportHandedOver(SingleInstanceGuard::Forward outcome)
{
    const char* what = outcome == SingleInstanceGuard::Forward::Brought ? "; brought the running window forward"
        : outcome == SingleInstanceGuard::Forward::Asked ? "; asked the desktop to bring the running window forward"
                                                         : "";
    // A remark for a terminal only: the window that came forward says the rest.
    SayOnConsole(ConsoleStream::Error, std::string(ProgramName) + ": already running" + what + "\n",
                 WithoutConsole::Drop);
}

void ReportNoDisplay(const std::string& reason)
{
    SayOnConsole(ConsoleStream::Error,
                 std::string(ProgramName) + ": no display to open the window on (" + reason + ")\n");
}
