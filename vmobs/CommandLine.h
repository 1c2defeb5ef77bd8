#pragma once
// What the command line of vmobs asks for: one command with its options and
// operands, or help, or the version. The commands are one table (in
// CommandLine.cpp) that gives the parser its subcommands, the help its text
// and main the function to run.

#include "roster/MonsterFile.h"
#include "vmobs/Export.h"
#include "vmobs/Import.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// The exit status of vmobs, as its help and manual page give it.
enum class ExitStatus {
    Success = 0,  // done; check found no error; diff found no difference
    Found = 1,    // check found errors; diff found differences; import refused its input;
                  // export found a damaged monster file
    Trouble = 2,  // a usage error, a file that could not be read or written, a refused import target
};

enum class ColourChoice { Auto, Always, Never };

struct Invocation;
// A command's result goes into out, which main writes to standard output.
using RunCommand = ExitStatus (*)(const Invocation& invocation, std::string& out);

struct Invocation {
    RunCommand run = nullptr;
    std::string file = MonsterFile;
    bool fileGiven = false;             // --file named it; the default alone stands for the stock set
    std::optional<TableFormat> format;
    std::string output;                 // export: empty or "-" for standard output
    std::vector<std::string> operands;  // import FILE, diff A B, show N
    bool strict = false;
    bool force = false;
    bool create = false;
    bool dryRun = false;
    ColourChoice colour = ColourChoice::Auto;
    TextEncoding encoding = TextEncoding::Utf8;
    char separator = 0;
    bool tabFile = false;  // --separator tab: fields without CSV quoting
    bool raw = false;      // CSV cells as they are, without the spreadsheet escape
};

// A command line that vmobs cannot follow; the text says why.
class EUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ParsedCommandLine {
    Invocation invoked;  // run is null when text is all there is to print
    std::string text;        // the help or the version
};

// Raises EUsageError.
ParsedCommandLine ParseCommandLine(int argc, const char* const* argv, const std::string& version);

// The format that a file name suggests: JSON for ".json", CSV for ".csv"
// and ".tsv", none for anything else.
std::optional<TableFormat> FormatOfName(const std::string& fileName);
