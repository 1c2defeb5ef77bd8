#include "vmobs/Commands.h"

#include "platform/core/Errors.h"
#include "platform/core/SafeWrite.h"
#include "vmobs/Check.h"
#include "vmobs/Diff.h"
#include "vmobs/Import.h"
#include "vmobs/MonsterSource.h"
#include "vmobs/ShowMonster.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void SayError(const std::string& text)
{
    std::fprintf(stderr, "vmobs: %s\n", text.c_str());
}

// "File not found", "File access denied", or "I/O error 28 (No space left on
// device)": the editor's texts, with the system's words for the rest.
std::string Explained(const EInOutError& e)
{
    const std::string text = e.what();
    return text.starts_with("I/O error") ? text + " (" + std::strerror(e.ErrorCode()) + ")" : text;
}

int Trouble(const std::string& fileName, const EInOutError& e)
{
    SayError(fileName + ": " + Explained(e));
    return ExitTrouble;
}

// Raises EInOutError when standard output takes the bytes only in part.
void WriteStandardOutput(const QByteArray& bytes)
{
    if (std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout) != std::size_t(bytes.size())
        || std::fflush(stdout) != 0)
        throw EInOutError(errno);
}

// A table of all monsters is some 25 kB; anything far larger is no table
// (a device, a wrong file) and is not read into memory to the end.
constexpr qsizetype MaxInputSize = 16 * 1024 * 1024;

QByteArray ReadAllFrom(int fd)
{
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw EInOutError(errno);
        if (n == 0)
            return bytes;
        bytes.append(buffer, qsizetype(n));
        if (bytes.size() > MaxInputSize)
            throw EInOutError(EFBIG);
    }
}

QByteArray ReadInput(const std::string& fileName)
{
    if (fileName == "-")
        return ReadAllFrom(STDIN_FILENO);
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw EInOutError(errno);
    try {
        QByteArray bytes = ReadAllFrom(fd);
        ::close(fd);
        return bytes;
    } catch (...) {
        ::close(fd);
        throw;
    }
}

TMonsterSource ReadSaying(const std::string& fileName, const char* doing)
{
    TMonsterSource source = ReadMonsterSource(fileName, Missing::MeansStock);
    if (source.Stock)
        SayError(fileName + " does not exist; " + doing + " the stock monster set");
    return source;
}

std::string Counted(int count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

bool SameFile(const std::string& a, const std::string& b)
{
    struct stat statusA, statusB;
    return ::stat(a.c_str(), &statusA) == 0 && ::stat(b.c_str(), &statusB) == 0 && statusA.st_dev == statusB.st_dev
           && statusA.st_ino == statusB.st_ino;
}

bool ColourWanted(const TInvocation& invocation)
{
    if (invocation.NoColour || !::isatty(STDOUT_FILENO))
        return false;
    const char* noColour = std::getenv("NO_COLOR");
    const char* term = std::getenv("TERM");
    return !(noColour && *noColour) && !(term && std::strcmp(term, "dumb") == 0);
}

} // namespace

int RunExport(const TInvocation& invocation)
{
    const std::string& target = invocation.Output;
    const TableFormat format = invocation.Format.value_or(FormatOfName(target));
    if (!target.empty() && SameFile(target, invocation.File)) {
        SayError(target + " is the monster file itself; export writes a table, never over the monster file");
        return ExitTrouble;
    }
    try {
        const TMonsterSource source = ReadSaying(invocation.File, "exporting");
        const QByteArray text = ExportRoster(source.Monsters, format);
        if (target.empty()) {
            try {
                WriteStandardOutput(text);
            } catch (const EInOutError& e) {
                return Trouble("standard output", e);
            }
        } else {
            try {
                WriteFileSafely(target, std::span(reinterpret_cast<const unsigned char*>(text.constData()),
                                                  std::size_t(text.size())));
            } catch (const EInOutError& e) {
                return Trouble(target, e);
            }
        }
    } catch (const EInOutError& e) {
        return Trouble(invocation.File, e);
    }
    return ExitSuccess;
}

int RunImport(const TInvocation& invocation)
{
    const std::string& input = invocation.Operands.at(0);
    const std::string inputName = input == "-" ? "standard input" : input;
    QByteArray rows;
    try {
        rows = ReadInput(input);
    } catch (const EInOutError& e) {
        return Trouble(inputName, e);
    }
    TFileImport report;
    try {
        report = ImportIntoFile(invocation.File, rows, invocation.Format.value_or(FormatOfName(input)));
    } catch (const EInOutError& e) {
        return Trouble(invocation.File, e);
    }
    if (!report.Problems.empty()) {
        for (const TImportProblem& problem : report.Problems)
            SayError(inputName + ": " + DescribeProblem(problem));
        SayError("nothing written: " + invocation.File + (report.Stock ? " still does not exist" : " is as it was"));
        return ExitFound;
    }
    if (!report.Written) {
        std::printf("%s: nothing to change; the file is as it was\n", invocation.File.c_str());
        return ExitSuccess;
    }
    std::printf("%s: %s%s of %s changed\n", invocation.File.c_str(),
                report.Stock ? "written from the stock monster set, " : "",
                Counted(report.ChangedFields, "field", "fields").c_str(),
                Counted(report.ChangedRecords, "monster", "monsters").c_str());
    return ExitSuccess;
}

int RunCheck(const TInvocation& invocation)
{
    TMonsterSource source;
    try {
        source = ReadMonsterSource(invocation.File, Missing::IsError);
    } catch (const EInOutError& e) {
        return Trouble(invocation.File, e);
    }
    int errors = 0, warnings = 0;
    for (const TCheckFinding& finding : CheckMonsters(source)) {
        std::printf("%s: %s\n", invocation.File.c_str(), DescribeFinding(finding).c_str());
        ++(finding.Error ? errors : warnings);
    }
    if (errors + warnings == 0)
        std::printf("%s: no problems found\n", invocation.File.c_str());
    else
        std::printf("%s: %s, %s\n", invocation.File.c_str(), Counted(errors, "error", "errors").c_str(),
                    Counted(warnings, "warning", "warnings").c_str());
    return errors > 0 || (invocation.Strict && warnings > 0) ? ExitFound : ExitSuccess;
}

int RunDiff(const TInvocation& invocation)
{
    TMonsterSource sources[2];
    for (int i = 0; i < 2; ++i) {
        try {
            sources[i] = ReadMonsterSource(invocation.Operands.at(std::size_t(i)), Missing::IsError);
        } catch (const EInOutError& e) {
            return Trouble(invocation.Operands.at(std::size_t(i)), e);
        }
    }
    const std::vector<std::string> lines = DiffMonsters(sources[0], sources[1]);
    for (const std::string& line : lines)
        std::printf("%s\n", line.c_str());
    return lines.empty() ? ExitSuccess : ExitFound;
}

int RunShow(const TInvocation& invocation)
{
    const std::string& operand = invocation.Operands.at(0);
    const int number = operand.size() <= 3 && operand.find_first_not_of("0123456789") == std::string::npos
                           ? std::atoi(operand.c_str())
                           : 0;
    if (operand.empty() || number < 1 || number > MonsterCount) {
        SayError("show needs a monster number from 1 to 131, not '" + operand + "'");
        return ExitTrouble;
    }
    try {
        const TMonsterSource source = ReadSaying(invocation.File, "showing");
        const Colouring colouring = ColourWanted(invocation) ? Colouring::Ansi : Colouring::Plain;
        WriteStandardOutput(ShowMonsterText(source.Monsters[number], number, colouring));
    } catch (const EInOutError& e) {
        return Trouble(invocation.File, e);
    }
    return ExitSuccess;
}
