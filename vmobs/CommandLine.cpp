/*
 * Turns the argument list into an Invocation that main can run. One table describes the commands;
 * the parser is built from it, and the parsed subcommand is matched back to its entry to find the
 * function to run. Values that need translating are first read as words into RawOptions and
 * converted once parsing has succeeded, while the rest go straight into the Invocation. Help and
 * version end early with text and no function, and a command line that cannot be followed raises
 * EUsageError.
 */
#include "vmobs/CommandLine.h"

#include "roster/FileLayout.h"
#include "vmobs/Commands.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <memory>
#include <string>

namespace {

// One bit for each option that a command may take. A CommandSpec combines them with |, and
// AddOptions tests them one by one, so a new option needs a bit of its own here, a branch there
// and the bit in each command that accepts it.
enum Option : unsigned {
    FormatOption = 1u << 0,
    OutputOption = 1u << 1,
    StrictOption = 1u << 2,
    ColourOption = 1u << 3,
    ForceOption = 1u << 4,
    CreateOption = 1u << 5,
    DryRunOption = 1u << 6,
    EncodingOption = 1u << 7,
    SeparatorOption = 1u << 8,
};

struct CommandSpec {
    const char* Name;
    // A std::string and not a plain pointer, because the summary of show is put together at run
    // time from MonsterCount.
    std::string Summary;
    const char* OperandName;  // nullptr: none
    const char* OperandHelp;
    // The exact number of operands the parser demands; with 0 no operand is declared and both
    // texts above stay null.
    int Operands;
    unsigned Options;
    RunCommand Run;
};

const std::array<CommandSpec, 5> Commands{{
    {"export",
     "Write all monsters as CSV (the default) or JSON to standard output, or to --output FILE. A monster file "
     "that is not whole is refused unless --force.",
     nullptr, nullptr, 0, FormatOption | OutputOption | ForceOption, RunExport},
    {"import",
     "Apply the rows of FILE (- for standard input) onto the monster file; nothing is written unless every row "
     "is valid.",
     "FILE", "the table to import (- for standard input)", 1, FormatOption | EncodingOption | SeparatorOption | ForceOption | CreateOption | DryRunOption,
     RunImport},
    {"check", "Report, one line each, what is wrong with the monster file.", nullptr, nullptr, 0, StrictOption,
     RunCheck},
    {"diff", "List the fields that differ between the monster files A and B, with both values.", "A B",
     "the two monster files (- for standard input)", 2, 0, RunDiff},
    {"show",
     "Show monster N (1 to " + std::to_string(MonsterCount)
         + "), in the game's colours when standard output is a terminal.",
     "N",
     "the monster's number", 1, ColourOption, RunShow},
}};

// Where the parser puts what it reads before it becomes the invocation.
struct RawOptions {
    // An empty Format, Colour or Separator means the option was not given, and Finish then leaves
    // the Invocation's default alone.
    std::string Format, Colour, Encoding = "utf-8", Separator;
    bool NoColour = false;
};

// Binds the options straight to the fields of invocation and raw, so both must outlive the parse.
// Commands that share an option, as export and import share --format, write to the same field;
// that works because at most one subcommand is accepted per run.
void AddOptions(CLI::App& command, unsigned options, Invocation& invocation, RawOptions& raw)
{
    if (options & FormatOption)
        command.add_option("--format", raw.Format, "csv or json; by default a FILE ending in .json is JSON, one "
                                                   "ending in .csv CSV, and anything else is told by its first "
                                                   "character")
            ->check(CLI::IsMember({"csv", "json"}))
            ->type_name("FORMAT");
    if (options & OutputOption)
        command.add_option("-o,--output", invocation.Output, "write to FILE instead of standard output (-)")
            ->type_name("FILE");
    if (options & StrictOption)
        command.add_flag("--strict", invocation.Strict, "warnings count as problems too");
    if (options & ColourOption) {
        command.add_option("--colour,--color", raw.Colour, "always, never or auto (colour on a terminal)")
            ->check(CLI::IsMember({"always", "never", "auto"}))
            ->type_name("WHEN");
        command.add_flag("--no-colour,--no-color", raw.NoColour, "the same as --colour=never");
    }
    if (options & ForceOption)
        command.add_flag("--force", invocation.Force,
                         "export: a monster file that is not whole; import: into a file that is not "
                             + std::to_string(MonsterCount) + " records, or is the input itself");
    if (options & CreateOption)
        command.add_flag("--create", invocation.Create, "make a missing monster file from the stock set");
    if (options & DryRunOption)
        command.add_flag("--dry-run", invocation.DryRun, "check everything and say what would change; write nothing");
    if (options & EncodingOption)
        command.add_option("--encoding", raw.Encoding, "utf-8 (the default) or windows-1252")
            ->check(CLI::IsMember({"utf-8", "windows-1252"}))
            ->type_name("ENCODING");
    if (options & SeparatorOption)
        command.add_option("--separator", raw.Separator,
                           "comma, semicolon or tab; by default the one that the header line uses")
            ->check(CLI::IsMember({"comma", "semicolon", "tab"}))
            ->type_name("SEPARATOR");
}

// Relies on the IsMember checks having rejected unknown words, which is why a plain else can stand
// for "csv" or "utf-8".
void Finish(Invocation& invocation, const RawOptions& raw)
{
    if (!raw.Format.empty())
        invocation.Format = raw.Format == "json" ? TableFormat::Json : TableFormat::Csv;
    // The flag is tested first, so --no-colour wins over --colour=always. The word "auto" matches
    // neither branch and leaves the default, Auto.
    if (raw.NoColour || raw.Colour == "never")
        invocation.Colour = ColourChoice::Never;
    else if (raw.Colour == "always")
        invocation.Colour = ColourChoice::Always;
    invocation.Encoding = raw.Encoding == "windows-1252" ? TextEncoding::Windows1252 : TextEncoding::Utf8;
    if (raw.Separator == "comma")
        invocation.Separator = ',';
    else if (raw.Separator == "semicolon")
        invocation.Separator = ';';
    else if (raw.Separator == "tab")
        invocation.Separator = '\t';
}

const char Footer[] = R"(
Exit status:
  0  success; check found no error; diff found no difference
  1  check found errors (or warnings, with --strict); diff found differences;
     import refused its input and wrote nothing; export found a monster file
     that is not whole
  2  a usage error, or a file could not be read or written (standard output
     included)
)";

} // namespace

std::optional<TableFormat> FormatOfName(const std::string& fileName)
{
    // Compares from the last character backwards; the size test keeps the walk within a name
    // shorter than the suffix. Only the file name is lowered, so suffixes must be passed in lower
    // case. "TABLE.JSON" gives Json, while "table.csv.bak" gives nothing.
    const auto endsWith = [&](std::string_view suffix) {
        return fileName.size() >= suffix.size()
               && std::equal(suffix.rbegin(), suffix.rend(), fileName.rbegin(),
                             [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
    };
    if (endsWith(".json"))
        return TableFormat::Json;
    if (endsWith(".csv"))
        return TableFormat::Csv;
    return std::nullopt;
}

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv, const std::string& version)
{
    ParsedCommandLine parsed;
    Invocation& invocation = parsed.Invoked;
    RawOptions raw;
    CLI::App app("Exports, imports, checks, compares and shows the monster file of the Varnholt door game: "
                 "vmobs.dat in the current directory, unless --file names another.",
                 "vmobs");
    app.set_help_flag("-h,--help", "show this help and end");
    bool versionAsked = false;
    app.add_flag("-v,--version", versionAsked, "show the version and end");
    app.add_option("-f,--file", invocation.File, "the monster file (default: vmobs.dat; - for standard input)")
        ->type_name("PATH");
    // Lets a subcommand hand options it does not know to the main parser, so --file may also
    // follow the command, as in "vmobs check --file x". Subcommands inherit this setting when they
    // are created, so it must come before the loop that adds them.
    app.fallthrough();
    // Zero subcommands must pass here, or --version on its own would be refused. A missing command
    // is caught further down.
    app.require_subcommand(0, 1);
    app.footer(Footer);

    std::vector<std::pair<CLI::App*, const CommandSpec*>> commands;
    for (const CommandSpec& spec : Commands) {
        CLI::App* command = app.add_subcommand(spec.Name, spec.Summary);
        if (spec.Operands > 0)
            command->add_option(spec.OperandName, invocation.Operands, spec.OperandHelp)
                ->required()
                ->expected(spec.Operands)
                ->type_name("");
        AddOptions(*command, spec.Options, invocation, raw);
        commands.emplace_back(command, &spec);
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        // CallForHelp is itself a kind of ParseError, so this clause has to stand before the
        // general one, or asking for help would end as a usage error.
        parsed.Text = app.help();
        return parsed;
    } catch (const CLI::ParseError& e) {
        throw EUsageError(e.what());
    }
    if (versionAsked) {
        parsed.Text = "vmobs " + version + "\n";
        return parsed;
    }
    for (const auto& [command, spec] : commands)
        if (command->parsed())
            invocation.Run = spec->Run;
    // Also guards the front() call below, which needs one parsed subcommand.
    if (!invocation.Run)
        throw EUsageError("no command given");
    // Counts the option instead of comparing names, so "--file vmobs.dat" is told apart from the
    // untouched default of the same name.
    invocation.FileGiven = app.count("--file") > 0;
    if (invocation.File.empty())
        throw EUsageError("--file needs a file name");
    // Only export declares --output; for the other commands the lookup gives nullptr. An explicit
    // empty name is refused here because Export takes an empty Output for standard output.
    const CLI::Option* output = app.get_subcommands().front()->get_option_no_throw("--output");
    if (output && output->count() > 0 && invocation.Output.empty())
        throw EUsageError("--output needs a file name");
    Finish(invocation, raw);
    return parsed;
}
