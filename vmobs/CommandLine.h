#pragma once
// What the command line of vmobs asks for: one command with its options and
// operands, or help, or the version.

#include "vmobs/Export.h"

#include <QStringList>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// The exit status of vmobs, as its help and manual page give it.
enum ExitStatus {
    ExitSuccess = 0,  // done; check found no error; diff found no difference
    ExitFound = 1,    // check found errors; diff found differences; import refused its input
    ExitTrouble = 2,  // a usage error, or a file that could not be read or written
};

enum class TCommand { Help, Version, Export, Import, Check, Diff, Show };

struct TInvocation {
    TCommand Command = TCommand::Help;
    std::string File = "vmobs.dat";
    std::optional<TableFormat> Format;
    std::string Output;                 // export: empty for standard output
    std::vector<std::string> Operands;  // import FILE, diff A B, show N
    bool Strict = false;
    bool NoColour = false;
};

// A command line that vmobs cannot follow; the text says why.
class EUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// arguments: as the program got them, the program's name first. Raises
// EUsageError.
TInvocation ParseCommandLine(const QStringList& arguments);

// The format that a file name suggests: JSON for ".json", CSV otherwise.
TableFormat FormatOfName(const std::string& fileName);

const char* HelpText();
