#include "vmobs/CommandLine.h"

#include <QCommandLineParser>

#include <map>
#include <set>

namespace {

struct TCommandRules {
    TCommand Command;
    int Operands;                  // how many operands it takes
    std::set<QString> Options;     // the options it accepts, besides help and version
};

const std::map<QString, TCommandRules>& CommandRules()
{
    static const std::map<QString, TCommandRules> rules{
        {"export", {TCommand::Export, 0, {"file", "format", "output"}}},
        {"import", {TCommand::Import, 1, {"file", "format"}}},
        {"check", {TCommand::Check, 0, {"file", "strict"}}},
        {"diff", {TCommand::Diff, 2, {}}},
        {"show", {TCommand::Show, 1, {"file", "no-colour"}}},
    };
    return rules;
}

TableFormat ParseFormat(const QString& name)
{
    if (name == "csv")
        return TableFormat::Csv;
    if (name == "json")
        return TableFormat::Json;
    throw EUsageError("unknown format '" + name.toStdString() + "': use csv or json");
}

std::string Operands(int count)
{
    return count == 1 ? "one operand" : std::to_string(count) + " operands";
}

} // namespace

TableFormat FormatOfName(const std::string& fileName)
{
    return QString::fromStdString(fileName).endsWith(".json", Qt::CaseInsensitive) ? TableFormat::Json
                                                                                  : TableFormat::Csv;
}

TInvocation ParseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    const QCommandLineOption help(QStringList{"h", "help"});
    const QCommandLineOption version(QStringList{"v", "version"});
    const QCommandLineOption file(QStringList{"f", "file"}, QString(), "PATH");
    const QCommandLineOption format("format", QString(), "FORMAT");
    const QCommandLineOption output(QStringList{"o", "output"}, QString(), "FILE");
    const QCommandLineOption strict("strict");
    const QCommandLineOption noColour(QStringList{"no-colour", "no-color"});
    parser.addOptions({help, version, file, format, output, strict, noColour});
    if (!parser.parse(arguments))
        throw EUsageError(parser.errorText().toStdString());

    TInvocation invocation;
    if (parser.isSet(help))
        return invocation;
    if (parser.isSet(version)) {
        invocation.Command = TCommand::Version;
        return invocation;
    }
    QStringList positional = parser.positionalArguments();
    if (positional.isEmpty())
        throw EUsageError("no command given");
    const QString name = positional.takeFirst();
    const auto rule = CommandRules().find(name);
    if (rule == CommandRules().end())
        throw EUsageError("unknown command '" + name.toStdString() + "'");
    invocation.Command = rule->second.Command;

    for (const QString& option : parser.optionNames()) {
        const QString canonical = option == "f" ? "file" : option == "o" ? "output" : option == "no-color" ? "no-colour" : option;
        if (!rule->second.Options.contains(canonical))
            throw EUsageError(name.toStdString() + " does not take --" + canonical.toStdString());
    }
    if (positional.size() != rule->second.Operands)
        throw EUsageError(name.toStdString() + " takes " + Operands(rule->second.Operands) + ", not "
                          + std::to_string(positional.size()));
    for (const QString& operand : positional)
        invocation.Operands.push_back(operand.toStdString());

    if (parser.isSet(file))
        invocation.File = parser.value(file).toStdString();
    if (invocation.File.empty())
        throw EUsageError("--file needs a file name");
    if (parser.isSet(format))
        invocation.Format = ParseFormat(parser.value(format));
    invocation.Output = parser.value(output).toStdString();
    if (parser.isSet(output) && invocation.Output.empty())
        throw EUsageError("--output needs a file name");
    invocation.Strict = parser.isSet(strict);
    invocation.NoColour = parser.isSet(noColour);
    return invocation;
}

const char* HelpText()
{
    return R"(Usage: vmobs [--file PATH] COMMAND [OPTION...] [OPERAND...]

Exports, imports, checks, compares and shows the monster file of the Varnholt
door game: vmobs.dat in the current directory, unless --file names another.

Commands:
  export [--format csv|json] [--output FILE]
                     write all 131 monsters as CSV (the default) or JSON to
                     standard output, or to FILE; without a monster file, the
                     stock monster set
  import [--format csv|json] FILE
                     apply the rows of FILE (- for standard input) onto the
                     monster file, or onto the stock set when there is none;
                     nothing is written unless every row is valid
  check [--strict]   report, one line each, what is wrong with the monster file
  diff A B           list the fields that differ between the monster files A
                     and B, with both values
  show [--no-colour] N
                     show monster N (1 to 131), in the game's colours when
                     standard output is a terminal

Options:
  -f, --file PATH    the monster file (default: vmobs.dat)
      --format FORMAT
                     csv or json; by default a FILE ending in .json is JSON,
                     anything else CSV
  -o, --output FILE  export: write to FILE instead of standard output
      --strict       check: warnings count as problems too
      --no-colour    show: plain text even on a terminal
  -h, --help         show this help and end
  -v, --version      show the version and end

Exit status:
  0  success; check found no error; diff found no difference
  1  check found errors (or warnings, with --strict); diff found differences;
     import refused its input and wrote nothing
  2  a usage error, or a file could not be read or written
)";
}
