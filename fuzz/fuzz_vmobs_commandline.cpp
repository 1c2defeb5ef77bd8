// Any argument list (the input's bytes split at NUL bytes) given to the
// command line of vmobs: the parser either raises a usage error with a text
// or gives a command, and the command then runs to its end with an exit
// status of 0, 1 or 2, in a scratch directory of its own with a monster file
// in it. Commands whose files would lie outside that directory (a name with
// a slash) are parsed but not run.

#include "roster/FileLayout.h"
#include "roster/MonsterFile.h"
#include "roster/StockMonsters.h"
#include "tests/scratch/ScratchFolder.h"
#include "vmobs/CommandLine.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace {

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_vmobs_commandline: %s\n", what);
        std::abort();
    }
}

// The stock set with a formula, an escape and a length byte above the
// capacity, so that export, show and check have something to say.
const FileImage& BaseImage()
{
    static const FileImage image = [] {
        TMonsterRoster monsters = StockRoster();
        monsters[2].Name.Assign("=1+1");
        monsters[3].Name.Assign("a\x1b]0;x\x07");
        FileImage bytes;
        EncodeRoster(monsters, bytes);
        bytes[(5 - 1) * RecordSize] = 200;
        return bytes;
    }();
    return image;
}

// The working directory: a scratch directory, emptied and given the monster
// file again before every run; standard input is empty.
void PrepareDirectory()
{
    static const bool entered = [] {
        // Removed with what it holds when the run ends.
        static const ScratchFolder scratch("vmobs-cl-fuzz-");
        Check(::chdir(scratch.File().c_str()) == 0, "cannot enter the scratch directory");
        const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        Check(null >= 0 && ::dup2(null, STDIN_FILENO) == STDIN_FILENO, "cannot empty standard input");
        ::close(null);
        return true;
    }();
    Check(entered, "no scratch directory");
    DIR* dir = ::opendir(".");
    Check(dir != nullptr, "cannot read the scratch directory");
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    ::closedir(dir);
    for (const std::string& name : names)
        Check(::unlink(name.c_str()) == 0, "cannot empty the scratch directory");
    const int fd = ::open(MonsterFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    Check(fd >= 0 && ::write(fd, BaseImage().data(), BaseImage().size()) == ssize_t(BaseImage().size()) && ::close(fd) == 0,
          "cannot write the monster file");
}

bool Inside(const std::string& name)
{
    return name.find('/') == std::string::npos && name != "..";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> arguments{"vmobs"};
    std::string word;
    for (std::size_t i = 0; i < size && arguments.size() < 16; ++i) {
        if (data[i] == 0) {
            arguments.push_back(word);
            word.clear();
        } else {
            word += char(data[i]);
        }
    }
    if (arguments.size() < 16)
        arguments.push_back(word);
    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    argv.push_back(nullptr);

    ParsedCommandLine parsed;
    try {
        parsed = ParseCommandLine(int(arguments.size()), argv.data(), "1.0");
    } catch (const EUsageError& e) {
        Check(*e.what() != '\0', "a usage error without a text");
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fuzz_vmobs_commandline: %s\n", e.what());
        Check(false, "the parser raised something other than a usage error");
    }
    const Invocation& invocation = parsed.invoked;
    if (!invocation.run) {
        Check(!parsed.text.empty(), "neither a command nor a text");
        return 0;
    }
    bool inside = Inside(invocation.file) && (invocation.output.empty() || Inside(invocation.output));
    for (const std::string& operand : invocation.operands)
        inside = inside && Inside(operand);
    if (!inside)
        return 0;
    PrepareDirectory();
    std::string out;
    const ExitStatus status = invocation.run(invocation, out);
    Check(status == ExitStatus::Success || status == ExitStatus::Found || status == ExitStatus::Trouble,
          "an exit status outside 0 to 2");
    return 0;
}
