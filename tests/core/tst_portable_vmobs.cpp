// vmobs as a program, on each system as it is built there (under Wine for
// Windows): a table exported and imported back leaves the file byte for
// byte, standard output carries the table's bytes unchanged, a changed cell
// changes that field only, and a missing file is "File not found".

#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include "roster/MonsterFile.h"
#include "roster/FileLayout.h"
#include "tests/scratch/ScratchFolder.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#ifdef _WIN32
#include "platform/core/Win32Path.h"
#else
#include <sys/wait.h>
#endif

namespace {

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// Runs vmobs with arguments (already quoted where they need it) through the
// system's shell; returns its exit status.
int Vmobs(const std::string& arguments)
{
    static const std::string program = [] {
        const auto path = std::filesystem::absolute(std::filesystem::path(VMOBS_PROGRAM).make_preferred());
        const auto text = path.u8string();
        return std::string(text.begin(), text.end());
    }();
    std::string command = Quoted(program) + " " + arguments;
#ifdef _WIN32
    // cmd.exe takes away the first and the last quote of its line; the
    // wide call passes names that the ANSI code page has no room for.
    return ::_wsystem(Widened("\"" + command + "\"").c_str());
#else
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

std::string Text(const std::string& path)
{
    const Bytes bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// A monster file of the stock set, made by vmobs itself, with one gold of
// the last record changed.
std::string StockFile(const ScratchFolder& dir)
{
    const std::string file = dir.File("vmobs.dat");
    const std::string table = dir.File("start.csv");
    WriteBytes(table, Bytes{'n', 'u', 'm', 'b', 'e', 'r', ',', 'g', 'o', 'l', 'd', '\n', '1', '3', '1', ',', '7', '\n'});
    REQUIRE(Vmobs("import --create -f " + Quoted(file) + " " + Quoted(table)) == 0);
    std::filesystem::remove(std::filesystem::u8path(table));
    REQUIRE(ReadBytes(file).size() == MonsterFileSize);
    return file;
}

} // namespace

TEST_CASE("an unchanged export imports back byte for byte, as CSV and as JSON")
{
    ScratchFolder dir;
    const std::string file = StockFile(dir);
    const Bytes before = ReadBytes(file);
    for (const std::string format : {"csv", "json"}) {
        CAPTURE(format);
        const std::string table = dir.File("monsters." + format);
        REQUIRE(Vmobs("export -f " + Quoted(file) + " --output " + Quoted(table)) == 0);
        // Standard output carries the same bytes: no line end is changed.
        const std::string piped = dir.File("piped." + format);
        REQUIRE(Vmobs("export -f " + Quoted(file) + " --format " + format + " > " + Quoted(piped)) == 0);
        CHECK(ReadBytes(piped) == ReadBytes(table));
        REQUIRE(Vmobs("import -f " + Quoted(file) + " " + Quoted(table)) == 0);
        CHECK(ReadBytes(file) == before);
        // The same from standard input.
        REQUIRE(Vmobs("import -f " + Quoted(file) + " - < " + Quoted(table)) == 0);
        CHECK(ReadBytes(file) == before);
    }
}

TEST_CASE("a changed cell changes that field and nothing else")
{
    ScratchFolder dir;
    const std::string file = StockFile(dir);
    const std::string original = dir.File("original.dat");
    WriteBytes(original, ReadBytes(file));
    const std::string table = dir.File("monsters.json");
    REQUIRE(Vmobs("export -f " + Quoted(file) + " --output " + Quoted(table)) == 0);
    std::string json = Text(table);
    const auto at = json.find("\"Sewer Rat\"");
    REQUIRE(at != std::string::npos);
    json.replace(at, 11, "\"`@Sewer `$Rat\"");
    WriteBytes(table, Bytes(json.begin(), json.end()));
    REQUIRE(Vmobs("import -f " + Quoted(file) + " " + Quoted(table)) == 0);

    TMonsterRoster monsters;
    LoadRoster(monsters, file);
    CHECK(monsters[1].Name.Text() == "`@Sewer `$Rat");
    const std::string differences = dir.File("diff.txt");
    CHECK(Vmobs("diff " + Quoted(original) + " " + Quoted(file) + " > " + Quoted(differences)) == 1);
    CHECK(Text(differences) == "record 1, name: \"Sewer Rat\" -> \"`@Sewer `$Rat\"\n");
}

TEST_CASE("names beyond ASCII reach the program and its files as they are")
{
    ScratchFolder dir;
    const std::string file = StockFile(dir);
    const Bytes before = ReadBytes(file);
    const std::string table = dir.File("m\u00f6nster \u20ac.csv");
    REQUIRE(Vmobs("export -f " + Quoted(file) + " --output " + Quoted(table)) == 0);
    CHECK(dir.Names() == std::vector<std::string>{"m\u00f6nster \u20ac.csv", "vmobs.dat"});
    REQUIRE(Vmobs("import -f " + Quoted(file) + " " + Quoted(table)) == 0);
    CHECK(ReadBytes(file) == before);
}

TEST_CASE("a file that is not there is File not found, with status 2")
{
    ScratchFolder dir;
    const std::string errors = dir.File("errors.txt");
    CHECK(Vmobs("show 1 -f " + Quoted(dir.File("missing.dat")) + " 2> " + Quoted(errors)) == 2);
    CHECK(Text(errors).find("File not found") != std::string::npos);
}

// Both streams end their lines alike (LF, as on Linux) when they go to
// files, the warnings and usage errors as well as the report.
TEST_CASE("standard output and standard error end lines in LF alike")
{
    ScratchFolder dir;
    const std::string file = StockFile(dir);
    Bytes shorter = ReadBytes(file);
    shorter.resize(shorter.size() - 100);
    WriteBytes(file, shorter);
    const std::string out = dir.File("out.txt"), err = dir.File("err.txt");
    CHECK(Vmobs("show 1 -f " + Quoted(file) + " > " + Quoted(out) + " 2> " + Quoted(err)) == 0);
    CHECK(Vmobs("--no-such-option 2>> " + Quoted(err)) == 2);
    for (const std::string& name : {out, err}) {
        CAPTURE(name);
        const std::string text = Text(name);
        CHECK(std::count(text.begin(), text.end(), '\n') >= 2);
        CHECK(text.find('\r') == std::string::npos);
    }
    CHECK(Text(err).find("warning: ") != std::string::npos);
    CHECK(Text(err).find("Try 'vmobs --help'") != std::string::npos);
}
