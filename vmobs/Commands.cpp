/*
 * Carries out the commands of vmobs once the command line has been parsed. The Run functions hand
 * their command to Reporting, and the commands read and write their files inside Blaming, so a
 * failed file reaches Reporting as an EFileError that carries its name and ends as the status
 * Trouble. Results gather in out and are left to the caller to print, while warnings and errors go
 * to standard error at once through SayError. Export and show share ReadMonsterFile and
 * WarnOfDamage; check and diff read their files directly and insist that they exist.
 */
#include "vmobs/Commands.h"

#include "platform/core/Errors.h"
#include "platform/core/SafeWrite.h"
#include "roster/FileLayout.h"
#include "vmobs/Check.h"
#include "vmobs/Diff.h"
#include "vmobs/Import.h"
#include "vmobs/MonsterSource.h"
#include "vmobs/Output.h"
#include "vmobs/Printable.h"
#include "vmobs/ShowMonster.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file's name in a message: its control characters escaped as show
// escapes texts, so that no name acts on the terminal.
std::string Named(const std::string& fileName)
{
    return Printable(fileName);
}

// A file whose reading or writing failed: the failure, with the name of the
// file that it is blamed on.
class EFileError : public EInOutError {
public:
    // Copies the caught error into the base, so that its code and text are still there when
    // Explained words the message.
    EFileError(std::string fileName, const EInOutError& error) : EInOutError(error), fileName_(std::move(fileName)) {}
    const std::string& FileName() const noexcept { return fileName_; }

private:
    std::string fileName_;
};

ExitStatus Trouble(const EFileError& e)
{
    SayError(Named(e.FileName()) + ": " + Explained(e));
    return ExitStatus::Trouble;
}

// Runs work, blaming a failure on fileName (standard output's own failure
// passes through to main).
template <class Work>
auto Blaming(const std::string& fileName, Work&& work)
{
    // The order of the handlers matters: an EFileError is itself an EInOutError, so behind the
    // general handler it would be wrapped again and blamed on the outer file.
    try {
        return work();
    } catch (const EOutputError&) {
        throw;
    } catch (const EFileError&) {
        throw;  // blamed already
    } catch (const EInOutError& e) {
        throw EFileError(fileName == "-" ? "standard input" : fileName, e);
    }
}

// A table of all monsters is some 25 kB; anything far larger is no table
// (a device, a wrong file) and is not read into memory to the end.
constexpr std::size_t MaxInputSize = 16 * 1024 * 1024;

// Only the name is lowered, so the suffix has to be given in lower case: "A.TSV" ends in ".tsv",
// but nothing ends in ".TSV".
bool EndsWith(const std::string& name, std::string_view suffix)
{
    // The size test comes first because stepping back by the suffix length from the end of a
    // shorter name would leave the string. The cast is needed because tolower is undefined for
    // negative char values.
    return name.size() >= suffix.size()
           && std::equal(suffix.begin(), suffix.end(), name.end() - std::ptrdiff_t(suffix.size()),
                         [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

// The monster file of the invocation. Only the default name, not given with
// --file, stands for the stock set when there is no such file.
MonsterSource ReadMonsterFile(const Invocation& invocation, const char* doing)
{
    const Missing missing = invocation.fileGiven ? Missing::IsError : Missing::MeansStock;
    MonsterSource source = Blaming(invocation.file, [&] { return ReadMonsterSource(invocation.file, missing); });
    if (source.state == LoadState::Missing)
        SayError(Named(invocation.file) + " does not exist; " + doing + " the stock monster set");
    return source;
}

// Warns of what the file lacks or holds wrongly; returns whether there was any.
bool WarnOfDamage(const Invocation& invocation, const MonsterSource& source)
{
    const std::string file = Named(invocation.file);
    // Damage is sorted into two lists so that a badly broken file gives a few lines rather than
    // one for each text. Findings with record 0 concern no single record and are printed as they
    // come.
    std::vector<CheckFinding> overLong;
    std::vector<int> controlRecords;
    for (const CheckFinding& finding : CheckMonsters(source)) {
        if (!finding.damage)
            continue;
        if (finding.record == 0)
            SayError("warning: " + file + ": " + finding.message);
        else if (finding.control) {
            // Comparing with the last entry alone drops repeats that follow each other: findings
            // for records 3, 3 and 7 leave 3 and 7.
            if (controlRecords.empty() || controlRecords.back() != finding.record)
                controlRecords.push_back(finding.record);
        } else
            overLong.push_back(finding);
    }
    // A single overlong text is described in full; several are summed up by their number and the
    // first of them.
    if (overLong.size() == 1)
        SayError("warning: " + file + ": " + DescribeFinding(overLong.front()));
    else if (!overLong.empty())
        SayError("warning: " + file + ": " + std::to_string(overLong.size())
                 + " texts have a length byte above their capacity, the first record "
                 + std::to_string(overLong.front().record) + ", " + overLong.front().field);
    if (!controlRecords.empty()) {
        std::string records;
        // At most 20 record numbers are listed; with 23 the line ends in "and 3 more".
        for (std::size_t i = 0; i < controlRecords.size() && i < 20; ++i)
            records += (i ? ", " : "") + std::to_string(controlRecords[i]);
        if (controlRecords.size() > 20)
            records += " and " + std::to_string(controlRecords.size() - 20) + " more";
        SayError("warning: " + file + ": control characters (which the game would send to its callers' terminals) "
                 "in the texts of " + (controlRecords.size() == 1 ? "record " : "records ") + records
                 + "; vmobs check lists them");
    }
    // A wrong file size counts as damage by itself. It is not asked of a missing file, where the
    // stock set stands in and there is nothing to measure.
    return !overLong.empty() || !controlRecords.empty()
           || (source.state != LoadState::Missing && source.fileSize != MonsterFileSize);
}

std::string Counted(int count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

bool SameFile(const std::string& a, const std::string& b)
{
    // Device and inode together identify a file, so a link or another spelling of the path is
    // recognised too. When either status cannot be had, as for a target that does not exist yet,
    // the answer is false.
    FileStatus statusA, statusB;
    return StatusOfPath(a, statusA) && StatusOfPath(b, statusB) && statusA.st_dev == statusB.st_dev
           && statusA.st_ino == statusB.st_ino;
}

bool ColourWanted(const Invocation& invocation)
{
    // An explicit choice is settled before the terminal is looked at, so Always colours even
    // output that goes into a pipe.
    if (invocation.colour != ColourChoice::Auto)
        return invocation.colour == ColourChoice::Always;
    if (!::isatty(STDOUT_FILENO))
        return false;
    const char* noColour = std::getenv("NO_COLOR");
    const char* term = std::getenv("TERM");
    // A NO_COLOR that is set but empty does not count, and neither does an unset TERM.
    return !(noColour && *noColour) && !(term && std::strcmp(term, "dumb") == 0);
}

ExitStatus Export(const Invocation& invocation, std::string& out)
{
    const std::string& target = invocation.output;
    const bool toStandardOutput = target.empty() || target == "-";
    // The format option wins, then the target's name, then CSV: "out.json" without an option gives
    // JSON, standard output gives CSV.
    const TableFormat format =
        invocation.format.value_or(toStandardOutput ? TableFormat::Csv : FormatOfName(target).value_or(TableFormat::Csv));
    // The plain comparison of names is needed beside SameFile: while the monster file does not
    // exist there is no status to compare, yet exporting the stock set under that very name must
    // still be refused.
    if (!toStandardOutput && (target == invocation.file || SameFile(target, invocation.file))) {
        SayError(Named(target) + " is the monster file itself; export writes a table, never over the monster file");
        return ExitStatus::Trouble;
    }
    const MonsterSource source = ReadMonsterFile(invocation, "exporting");
    // WarnOfDamage stands first in the condition so that its warnings appear even when force lets
    // the export go on.
    if (WarnOfDamage(invocation, source) && !invocation.force) {
        SayError("nothing exported: the table would not hold what the file should (--force exports it as it is)");
        return ExitStatus::Found;
    }
    // The whole table is built in memory before the target is touched, so a failure while building
    // it leaves an existing target alone.
    std::string text = ExportRoster(source.monsters, format, invocation.raw);
    if (toStandardOutput) {
        out = std::move(text);
        return ExitStatus::Success;
    }
    Blaming(target, [&] {
        WriteFileSafely(target, std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
    });
    return ExitStatus::Success;
}

ExitStatus Import(const Invocation& invocation, std::string& out)
{
    const std::string& input = invocation.operands.at(0);
    // Zeroed, so that a status left unfilled does not pass for a regular file further down.
    FileStatus inputStatus {};
    const std::string rows = Blaming(input, [&] { return ReadWholeFile(input, MaxInputSize, &inputStatus); });
    ImportOptions options;
    // The option comes before the name and the name before the content. FormatOfContent runs in
    // every case, since value_or evaluates its argument first.
    options.format = invocation.format.value_or(FormatOfName(input).value_or(FormatOfContent(rows)));
    options.encoding = invocation.encoding;
    options.separator = invocation.separator;
    options.force = invocation.force;
    options.create = invocation.create;
    options.dryRun = invocation.dryRun;
    // A name ending in .tsv means a tab file only when no separator was given: "data.tsv" with a
    // semicolon separator keeps the semicolon and the CSV quoting.
    options.tabFile = invocation.tabFile || (!invocation.separator && EndsWith(input, ".tsv"));
    if (options.tabFile)
        options.separator = '\t';
    options.raw = invocation.raw;
    options.strict = invocation.strict;
    const InputIdentity identity{S_ISREG(inputStatus.st_mode), inputStatus.st_dev, inputStatus.st_ino};
    // Failures in here are blamed on the monster file; the input was already read in full above,
    // under its own name.
    const FileImport report =
        Blaming(invocation.file, [&] { return ImportIntoFile(invocation.file, rows, identity, options); });

    const std::string file = Named(invocation.file);
    // Said once, before whatever else.
    if (!report.unlocked.empty())
        SayError(file + ": " + report.unlocked);
    // A refusal ends in Trouble, whereas problems in the rows, further down, end in Found. The
    // exit status thus tells a refused target from refused input.
    if (!report.refusal.empty()) {
        SayError(file + ": " + report.refusal);
        return ExitStatus::Trouble;
    }
    const std::string inputName = input == "-" ? "standard input" : Named(input);
    // One problem is enough for nothing to be written. With report.stock set there was no monster
    // file to begin with, which the closing line has to say differently.
    if (!report.problems.empty()) {
        for (const ImportProblem& problem : report.problems)
            SayError(inputName + ": " + DescribeProblem(problem));
        if (report.problemsNotKept > 0)
            SayError(inputName + ": " + std::to_string(report.problemsNotKept) + " more problems not shown");
        SayError("nothing written: " + file + (report.stock ? " still does not exist" : " is as it was"));
        return ExitStatus::Found;
    }
    for (const ImportProblem& warning : report.warnings)
        SayError("warning: " + inputName + ": " + DescribeProblem(warning));
    // Three fields in one monster, starting from the stock set, read "from the stock monster set,
    // 3 fields of 1 monster".
    const std::string changed = (report.stock ? std::string("from the stock monster set, ") : std::string())
                                + Counted(report.changedFields, "field", "fields") + " of "
                                + Counted(report.changedRecords, "monster", "monsters");
    if (invocation.dryRun) {
        for (const std::string& line : report.changes)
            out += line + "\n";
        out += file + ": dry run: " + changed + " would change; nothing written\n";
    } else if (!report.written) {
        out = file + ": nothing to change; the file is as it was\n";
    } else {
        out = file + ": " + (report.stock ? "written " : "") + changed + " changed\n";
    }
    return ExitStatus::Success;
}

ExitStatus Check(const Invocation& invocation, std::string& out)
{
    // Unlike export and show, check treats a missing file as an error even under the default name.
    const MonsterSource source = Blaming(invocation.file, [&] { return ReadMonsterSource(invocation.file, Missing::IsError); });
    int errors = 0, warnings = 0;
    for (const CheckFinding& finding : CheckMonsters(source)) {
        out += Named(invocation.file) + ": " + DescribeFinding(finding) + "\n";
        // The conditional yields the counter itself, so the increment lands in either errors or
        // warnings.
        ++(finding.error ? errors : warnings);
    }
    if (errors + warnings == 0)
        out += Named(invocation.file) + ": no problems found\n";
    else
        out += Named(invocation.file) + ": " + Counted(errors, "error", "errors") + ", " + Counted(warnings, "warning", "warnings") + "\n";
    // Warnings alone still mean Success unless strict is set; they are printed either way.
    return errors > 0 || (invocation.strict && warnings > 0) ? ExitStatus::Found : ExitStatus::Success;
}

ExitStatus Diff(const Invocation& invocation, std::string& out)
{
    // Both files are read before anything is compared, so a failure in the second one leaves no
    // partial result.
    MonsterSource sources[2];
    for (int i = 0; i < 2; ++i) {
        const std::string& name = invocation.operands.at(std::size_t(i));
        sources[i] = Blaming(name, [&] { return ReadMonsterSource(name, Missing::IsError); });
    }
    const std::vector<std::string> lines = DiffMonsters(sources[0], sources[1]);
    for (const std::string& line : lines)
        out += line + "\n";
    return lines.empty() ? ExitStatus::Success : ExitStatus::Found;
}

ExitStatus Show(const Invocation& invocation, std::string& out)
{
    const std::string& operand = invocation.operands.at(0);
    // Three digits at most keep atoi well within range, and the digit test shuts out signs and
    // blanks. "007" gives 7, while "-1" and "1234" become 0 and are refused below.
    const int number = operand.size() <= 3 && operand.find_first_not_of("0123456789") == std::string::npos
                           ? std::atoi(operand.c_str())
                           : 0;
    if (operand.empty() || number < 1 || number > MonsterCount) {
        SayError("show needs a monster number from 1 to " + std::to_string(MonsterCount) + ", not '" + Printable(operand) + "'");
        return ExitStatus::Trouble;
    }
    const MonsterSource source = ReadMonsterFile(invocation, "showing");
    // The result is ignored on purpose: show warns of damage but still prints the monster, with no
    // need for force.
    WarnOfDamage(invocation, source);
    // The array is indexed by the monster number itself, without subtracting one; the range check
    // above keeps the index valid.
    out = ShowMonsterText(source.monsters[number], number, ColourWanted(invocation) ? Colouring::Ansi : Colouring::Plain);
    return ExitStatus::Success;
}

// Runs a command, reporting a file that failed it.
ExitStatus Reporting(ExitStatus (*command)(const Invocation&, std::string&), const Invocation& invocation, std::string& out)
{
    try {
        return command(invocation, out);
    } catch (const EFileError& e) {
        // Drops what the command had gathered before it failed, so that no partial result is
        // printed beside the error.
        out.clear();
        return Trouble(e);
    }
}

} // namespace

void SayError(const std::string& text)
{
    // Whatever a message names (a file, a text) reaches the terminal as
    // one line of characters that it only shows.
    std::fprintf(stderr, "vmobs: %s\n", Printable(text).c_str());
}

std::string Explained(const EInOutError& e)
{
    const std::string text = e.what();
    // The standard text for the code serves as the pattern: only a message that begins with it,
    // and is of the numbered "I/O error" kind, gets the system's words.
    const std::string standard = EInOutError::MessageFor(e.ErrorCode());
    // A text worded for the operator (another program holding the file) has
    // no number to explain.
    if (!standard.starts_with("I/O error") || !text.starts_with(standard))
        return text;
    // The words go between the number and whatever followed it. "I/O error 28; file kept" becomes
    // "I/O error 28 (No space left on device); file kept".
    return standard + " (" + std::strerror(e.ErrorCode()) + ")" + text.substr(standard.size());
}

ExitStatus RunExport(const Invocation& invocation, std::string& out)
{
    return Reporting(Export, invocation, out);
}

ExitStatus RunImport(const Invocation& invocation, std::string& out)
{
    return Reporting(Import, invocation, out);
}

ExitStatus RunCheck(const Invocation& invocation, std::string& out)
{
    return Reporting(Check, invocation, out);
}

ExitStatus RunDiff(const Invocation& invocation, std::string& out)
{
    return Reporting(Diff, invocation, out);
}

ExitStatus RunShow(const Invocation& invocation, std::string& out)
{
    return Reporting(Show, invocation, out);
}
