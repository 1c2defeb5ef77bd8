/*
 * Turns the words of the command line into an Invocation, or into a text to print for help and
 * version. The Commands table drives it: ParseCommandLine registers a CLI11 subcommand for each
 * entry, with the operands and options that the entry names. Parsing writes partly into the
 * Invocation itself and partly into RawOptions, which Finish then translates into enums and
 * characters. Words that the parser would misread are refused before it runs, and usage errors,
 * the parser's own included, leave as EUsageError.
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

// One bit for each option, so that a CommandSpec can list its options in one number and AddOptions
// can test them one by one.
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
    RawOption = 1u << 9,
};

// One command as data. A new command needs an entry in Commands; a new option needs a bit above
// and a branch in AddOptions.
struct CommandSpec {
    const char* name;
    // A std::string, since the summary of show is put together from MonsterCount.
    std::string summary;
    // Two at most, because ParseCommandLine provides two places for operands.
    std::vector<const char*> operandNames;  // one positional each
    const char* operandHelp;
    unsigned options;
    // Read when the ForceOption bit is set, and nullptr in the entries without it.
    const char* forceHelp;  // what --force lets the command do
    // Also compared with RunImport in AddOptions to choose the help text of the options whose
    // meaning differs for import.
    RunCommand run;
};

const std::array<CommandSpec, 5> Commands{{
    {"export",
     "Write all monsters as CSV (the default) or JSON to standard output, or to --output FILE. A monster file "
     "that is not whole is refused unless --force.",
     {}, nullptr, FormatOption | OutputOption | ForceOption | RawOption,
     "export a monster file that is not whole, or whose texts hold control characters", RunExport},
    {"import",
     "Apply the rows of FILE (- for standard input) onto the monster file; nothing is written unless every row "
     "is valid.",
     {"FILE"}, "the table to import (- for standard input)",
     FormatOption | EncodingOption | SeparatorOption | ForceOption | CreateOption | DryRunOption | StrictOption
         | RawOption,
     "write into a file that is not a monster file, or is the input itself; take texts with control characters",
     RunImport},
    {"check", "Report, one line each, what is wrong with the monster file.", {}, nullptr, StrictOption, nullptr,
     RunCheck},
    {"diff", "List the fields that differ between the monster files A and B, with both values.", {"A", "B"},
     "a monster file (- for standard input)", 0, nullptr, RunDiff},
    {"show",
     "Show monster N (1 to " + std::to_string(MonsterCount)
         + "), in the game's colours when standard output is a terminal.",
     {"N"}, "the monster's number", ColourOption, nullptr, RunShow},
}};

// Where the parser puts what it reads before it becomes the invocation.
struct RawOptions {
    // An empty string means that the option was not given; encoding starts with its default
    // instead.
    std::string format, colour, encoding = "utf-8", separator;
    bool noColour = false;
};

// The values of an option, whatever the case of their letters, as header
// names are.
CLI::Validator OneOf(std::vector<std::string> values)
{
    // Used through transform, the validator also replaces the word with the spelling in the list:
    // "JSON" arrives as "json", so Finish can compare with lower case letters alone.
    return CLI::IsMember(std::move(values), CLI::ignore_case);
}

// CLI11 keeps references to the fields named here and fills them during the parse, so invocation
// and raw must stay in place until it has ended.
void AddOptions(CLI::App& command, const CommandSpec& spec, Invocation& invocation, RawOptions& raw)
{
    const unsigned options = spec.options;
    if (options & FormatOption)
        command.add_option("--format", raw.format, "csv or json; by default a FILE ending in .json is JSON, one "
                                                   "ending in .csv or .tsv CSV, and anything else is told by its "
                                                   "first character")
            ->transform(OneOf({"csv", "json"}))
            ->type_name("FORMAT");
    if (options & OutputOption)
        command.add_option("-o,--output", invocation.output, "write to FILE instead of standard output (-)")
            ->type_name("FILE");
    if (options & StrictOption)
        command.add_flag("--strict", invocation.strict,
                         spec.run == RunImport ? "refuse the import when it warns (an emptied text, a text that a "
                                                 "spreadsheet changed)"
                                               : "warnings count as problems too");
    if (options & ColourOption) {
        // Both colour options go to raw, since which of them wins is settled in Finish.
        command.add_option("--colour,--color", raw.colour, "always, never or auto (colour on a terminal)")
            ->transform(OneOf({"always", "never", "auto"}))
            ->type_name("WHEN");
        command.add_flag("--no-colour,--no-color", raw.noColour, "the same as --colour=never");
    }
    if (options & ForceOption)
        command.add_flag("--force", invocation.force, spec.forceHelp);
    if (options & RawOption)
        command.add_flag("--raw", invocation.raw,
                         spec.run == RunImport
                             ? "take CSV cells as they are: a leading ' is part of the text"
                             : "write CSV cells as they are, without the ' before a text that a spreadsheet "
                               "would take for a formula");
    if (options & CreateOption)
        command.add_flag("--create", invocation.create, "make a missing monster file from the stock set");
    if (options & DryRunOption)
        command.add_flag("--dry-run", invocation.dryRun, "check everything and say what would change; write nothing and take no lock");
    if (options & EncodingOption)
        command.add_option("--encoding", raw.encoding, "utf-8 (the default; a file with a UTF-16 byte order mark is read as UTF-16) or windows-1252")
            ->transform(OneOf({"utf-8", "windows-1252"}))
            ->type_name("ENCODING");
    if (options & SeparatorOption)
        command.add_option("--separator", raw.separator,
                           "comma, semicolon or tab (tab: fields without CSV quoting, as for a FILE "
                           "ending in .tsv); by default the one that the header line uses")
            ->transform(OneOf({"comma", "semicolon", "tab"}))
            ->type_name("SEPARATOR");
}

// Runs after a successful parse. Format, colour and separator keep the value that the Invocation
// began with when their option was not given.
void Finish(Invocation& invocation, const RawOptions& raw)
{
    if (!raw.format.empty())
        invocation.format = raw.format == "json" ? TableFormat::Json : TableFormat::Csv;
    // Tested first, so --no-colour wins even beside --colour=always.
    if (raw.noColour || raw.colour == "never")
        invocation.colour = ColourChoice::Never;
    else if (raw.colour == "always")
        invocation.colour = ColourChoice::Always;
    invocation.encoding = raw.encoding == "windows-1252" ? TextEncoding::Windows1252 : TextEncoding::Utf8;
    // Tab sets two things: the separator character below and this flag, which marks the fields as
    // free of CSV quoting.
    invocation.tabFile = raw.separator == "tab";
    if (raw.separator == "comma")
        invocation.separator = ',';
    else if (raw.separator == "semicolon")
        invocation.separator = ';';
    else if (raw.separator == "tab")
        invocation.separator = '\t';
}

const char Footer[] = R"(
Exit status:
  0  success; check found no error; diff found no difference
  1  check found errors (or warnings, with --strict); diff found differences;
     import refused its input and wrote nothing; export found a monster file
     that is not whole, or texts with control characters
  2  a usage error; a file could not be read or written (standard output
     included); import refused to write into its target
)";

// Refuses, before the parser sees them, what it would misread: an empty
// value given with "=" (which it would pass over and take the next word for
// the value), and "--" before the command (after which the words are
// operands, so there is no command).
void RefuseMisreadWords(int argc, const char* const* argv)
{
    const auto isCommand = [](std::string_view word) {
        return std::any_of(Commands.begin(), Commands.end(), [&](const CommandSpec& spec) { return word == spec.name; });
    };
    // Until the command is seen, a word may still be the command or the value of --file, so the
    // scan has to tell them apart.
    bool commandSeen = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i] ? argv[i] : "";
        if (word == "--") {
            if (!commandSeen)
                throw EUsageError("no command given before \"--\" (the command comes first: vmobs show -- N)");
            // After the command, "--" turns the remaining words into operands; one that looks like
            // "-o=" is then no option and must pass.
            return;
        }
        for (const char* option : {"--file", "-f", "--output", "-o"}) {
            const std::string_view name = option;
            // Matches the name with a bare "=" and nothing after it: "--file=" has 7 characters
            // against the 6 of "--file", while "--file=x" is longer and passes. The message gives
            // the long name for the short forms too.
            if (word.size() == name.size() + 1 && word.starts_with(name) && word.back() == '=')
                throw EUsageError(std::string(name.size() > 2 ? name : (name == "-f" ? "--file" : "--output"))
                                  + " needs a file name");
        }
        // In "vmobs -f check show 3" the word "check" is a file name. Without the skip it would
        // count as the command, and a "--" before the real command would go unnoticed.
        if (!commandSeen && (word == "-f" || word == "--file"))
            ++i;  // its value, whatever it is
        else if (!commandSeen && isCommand(word))
            commandSeen = true;
    }
}

} // namespace

// Judges by the ending alone, whatever the case of its letters: "Table.JSON" is Json, and "-"
// gives no answer.
std::optional<TableFormat> FormatOfName(const std::string& fileName)
{
    const auto endsWith = [&](std::string_view suffix) {
        // The length test must come first, because std::equal is given no end for the file name
        // and would read past a name shorter than the suffix. The suffixes must be in lower case,
        // as just the file name's letters are folded.
        return fileName.size() >= suffix.size()
               && std::equal(suffix.rbegin(), suffix.rend(), fileName.rbegin(),
                             [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
    };
    if (endsWith(".json"))
        return TableFormat::Json;
    if (endsWith(".csv") || endsWith(".tsv"))
        return TableFormat::Csv;
    return std::nullopt;
}

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv, const std::string& version)
{
    ParsedCommandLine parsed;
    Invocation& invocation = parsed.invoked;
    RawOptions raw;
    CLI::App app("Exports, imports, checks, compares and shows the monster file of the Varnholt door game: "
                 "vmobs.dat in the current directory, unless --file names another.",
                 "vmobs");
    app.set_help_flag("-h,--help", "show this help and end");
    bool versionAsked = false;
    app.add_flag("-v,--version", versionAsked, "show the version and end");
    app.add_option("-f,--file", invocation.file, "the monster file (default: vmobs.dat; - for standard input)")
        ->type_name("PATH");
    // Lets an option of the program stand after the command, as in "vmobs check --file other.dat".
    // Subcommands take this setting over when they are added, so it has to come before the loop.
    app.fallthrough();
    // No command is allowed here so that --version works alone; its absence is refused further
    // down.
    app.require_subcommand(0, 1);
    app.footer(Footer);

    std::vector<std::pair<CLI::App*, const CommandSpec*>> commands;
    // All commands share these places, which is harmless as one command at most is parsed. The
    // parser holds references to the elements, so the vector must not grow after the loop.
    std::vector<std::string> operands(2);
    for (const CommandSpec& spec : Commands) {
        CLI::App* command = app.add_subcommand(spec.name, spec.summary);
        for (std::size_t i = 0; i < spec.operandNames.size(); ++i)
            command->add_option(spec.operandNames[i], operands[i], spec.operandHelp)->required()->type_name("");
        AddOptions(*command, spec, invocation, raw);
        commands.emplace_back(command, &spec);
    }

    // Has to precede the parse, which would otherwise take the next word for the missing value.
    RefuseMisreadWords(argc, argv);
    try {
        // CallForHelp is itself a ParseError, so its handler must stand first or a request for
        // help would end as a usage error.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        parsed.text = app.help();
        return parsed;
    } catch (const CLI::ParseError& e) {
        throw EUsageError(e.what());
    }
    // Answered before a command is looked for, since "vmobs --version" has none.
    if (versionAsked) {
        parsed.text = "vmobs " + version + "\n";
        return parsed;
    }
    const CLI::App* chosen = nullptr;
    for (const auto& [command, spec] : commands)
        if (command->parsed()) {
            chosen = command;
            invocation.run = spec->run;
            // Copies as many places as the command has operands: none for check, one for show,
            // both for diff.
            invocation.operands.assign(operands.begin(), operands.begin() + std::ptrdiff_t(spec->operandNames.size()));
        }
    if (!invocation.run)
        throw EUsageError("no command given");
    // Tells a file named by the user from the default, even when both are the same name.
    invocation.fileGiven = app.count("--file") > 0;
    // RefuseMisreadWords looks for the form with "=", so an empty word given as the value is
    // caught here.
    if (invocation.file.empty())
        throw EUsageError("--file needs a file name");
    // Yields nullptr for a command without --output instead of throwing. The count matters because
    // an output left empty is a fault just when the option was given.
    const CLI::Option* output = chosen->get_option_no_throw("--output");
    if (output && output->count() > 0 && invocation.output.empty())
        throw EUsageError("--output needs a file name");
    Finish(invocation, raw);
    return parsed;
}
