// The monster file: its byte layout, whole, short, empty and long files read
// and saved again, the existence test, the errors of a load, a read-only
// file that loads but is not saved over (the recovery copy: tst_core_recoverycopy).
// On POSIX systems also what the existence test and the load make of
// permissions and odd files (FIFOs, devices, unreadable files, links, other
// users' files), each in a child copy of this program ("--child op"), as an
// unprivileged user when the suite runs as root, in a game folder of
// tests/scratch/GameFolder.h, with the odd files of OddTargets.h, which the
// file core's test shares. What a save does to the file beneath (the safe
// write) is tested with the file core, tst_core_filecore.

#define DOCTEST_CONFIG_IMPLEMENT
#include "platform/core/Errors.h"
#include "roster/FileLayout.h"
#include "roster/MonsterFile.h"
#include "tests/core/OddTargets.h"
#include "tests/scratch/ScratchFolder.h"

#include "tests/core/Doctest.h"

#ifndef _WIN32
#include "tests/scratch/GameFolder.h"

#include <cstdio>
#include <unistd.h>
#endif

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace {

static_assert(GameFileSize == MonsterFileSize);

TMonsterRoster RosterOf(const Bytes& image)
{
    TMonsterRoster monsters;
    DecodeRoster(monsters, std::span<const unsigned char>(image));
    return monsters;
}

TMonsterRoster Loaded(const std::string& path)
{
    TMonsterRoster monsters;
    LoadRoster(monsters, path);
    return monsters;
}

void PutInt(Bytes& bytes, std::size_t at, std::int32_t value)
{
    for (std::size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<unsigned char>(std::uint32_t(value) >> (8 * i));
}

void PutText(Bytes& bytes, std::size_t at, int lengthByte, const std::string& chars)
{
    bytes[at] = static_cast<unsigned char>(lengthByte);
    std::copy(chars.begin(), chars.end(), bytes.begin() + std::ptrdiff_t(at + 1));
}

// The error text of an action, "ok" when it raises none.
std::string ErrorOf(const auto& action)
{
    try {
        action();
        return "ok";
    } catch (const std::exception& e) {
        return e.what();
    }
}

} // namespace

TEST_CASE("every field lies at its offset")
{
    const struct {
        const char* tag;
        int number, nameLength, deathLength;
    } rows[] = {
        {"record 1", 1, 5, 100},
        {"record 56, full name", 56, 60, 0},
        {"record 131, length bytes above capacity", 131, 255, 101},
    };
    for (const auto& row : rows) {
        CAPTURE(row.tag);
        Bytes file(MonsterFileSize, 0);
        const std::size_t at = std::size_t(row.number - 1) * RecordSize;
        PutText(file, at + 0, row.nameLength, std::string(60, 'n'));
        PutInt(file, at + 61, -row.number);
        PutInt(file, at + 65, 0x01020304);
        PutText(file, at + 69, 3, "axe");
        PutInt(file, at + 130, INT32_MIN);
        PutInt(file, at + 134, MaxStat);
        PutText(file, at + 138, row.deathLength, std::string(100, 'd'));

        const TMonster m = RosterOf(file)[row.number];
        CHECK(int(m.Name.length) == row.nameLength);
        CHECK(m.Name.Text() == std::string(std::size_t(std::min(row.nameLength, 60)), 'n'));
        CHECK(m.Strength == -row.number);
        CHECK(m.Gold == 0x01020304);
        CHECK(m.Weapon.Text() == "axe");
        CHECK(m.ExpPoints == INT32_MIN);
        CHECK(m.HitPoints == MaxStat);
        CHECK(int(m.Death.length) == row.deathLength);
        CHECK(m.Death.Text() == std::string(std::size_t(std::min(row.deathLength, 100)), 'd'));
    }
}

TEST_CASE("an unaltered file comes back byte for byte, slack bytes included")
{
    // Random bytes: slack everywhere, negative numbers, length bytes up to 255.
    Bytes file = RandomBytes(MonsterFileSize, 7);
    PutText(file, 2 * RecordSize, 255, "");
    PutInt(file, 3 * RecordSize + 61, -1);
    ScratchFolder game;
    REQUIRE(WriteBytes(game.File(MonsterFile), file));
    REQUIRE(MonFileExists(game.File(MonsterFile)));

    TMonsterRoster monsters;
    LoadRoster(monsters, game.File(MonsterFile));
    SaveRoster(monsters, game.File("copy.dat"));
    CHECK(ReadBytes(game.File("copy.dat")) == file);
    SaveRoster(monsters, game.File(MonsterFile));
    CHECK(ReadBytes(game.File(MonsterFile)) == file);
    CHECK(game.Names() == std::vector<std::string>{"copy.dat", MonsterFile});
}

// Short, empty and long files: the file's bytes as far as they go, what the
// roster held before after them.
TEST_CASE("short, empty and long files fill what they cover and save whole")
{
    const std::size_t insideWeaponOf5 = 4 * RecordSize + 69 + 1 + 10;
    const std::size_t insideStrengthOf4 = 3 * RecordSize + 61 + 2;
    const struct {
        const char* tag;
        std::size_t size;
    } sizes[] = {
        {"empty", 0},
        {"one record", RecordSize},
        {"cut inside record 5's weapon", insideWeaponOf5},
        {"cut inside record 4's strength", insideStrengthOf4},
        {"exact", MonsterFileSize},
        {"longer", MonsterFileSize + 1000},
    };
    for (const bool filledBefore : {false, true}) {
        for (const auto& row : sizes) {
            CAPTURE(filledBefore);
            CAPTURE(row.tag);
            const Bytes before = filledBefore ? OldContents : Bytes(MonsterFileSize, 0);
            const Bytes file = RandomBytes(row.size, 5);
            ScratchFolder game;
            REQUIRE(WriteBytes(game.File(MonsterFile), file));

            TMonsterRoster monsters = RosterOf(before);
            LoadRoster(monsters, game.File(MonsterFile));
            SaveRoster(monsters, game.File(MonsterFile));

            const std::size_t covered = std::min(row.size, MonsterFileSize);
            Bytes expected(file.begin(), file.begin() + std::ptrdiff_t(covered));
            expected.insert(expected.end(), before.begin() + std::ptrdiff_t(covered), before.end());
            CHECK(ReadBytes(game.File(MonsterFile)) == expected);
        }
    }
}

TEST_CASE("the existence test: a file exists, even an empty one, but not a folder, a missing name or none")
{
    const struct {
        const char* name;
        bool exists;
    } rows[] = {
        {MonsterFile, true},         {"empty.dat", true}, {"missing.dat", false},
        {"folder", false},           {"nowhere/vmobs.dat", false}, {"", false},
    };
    for (const auto& row : rows) {
        CAPTURE(row.name);
        ScratchFolder game;
        REQUIRE(WriteBytes(game.File(MonsterFile), OldContents));
        REQUIRE(WriteBytes(game.File("empty.dat"), {}));
        std::filesystem::create_directory(game.Path() / "folder");
        CHECK(MonFileExists(*row.name ? game.File(row.name) : std::string()) == row.exists);
    }
}

// A failed load leaves the roster as it was.
TEST_CASE("the errors of a load, and the roster left as it was")
{
    const struct {
        const char* name;
        const char* error;
    } rows[] = {
        {"missing.dat", "File not found"},
        {"nowhere/vmobs.dat", "File not found"},
        {"vmobs.dat/vmobs.dat", "File not found"},
#ifndef _WIN32
        // The system's own number for a folder (EISDIR).
        {"folder", "I/O error 21"},
#endif
    };
    for (const auto& row : rows) {
        CAPTURE(row.name);
        ScratchFolder game;
        REQUIRE(WriteBytes(game.File(MonsterFile), OldContents));
        std::filesystem::create_directory(game.Path() / "folder");
        TMonsterRoster monsters = RosterOf(NewContents);
        CHECK(ErrorOf([&] { LoadRoster(monsters, game.File(row.name)); }) == row.error);
        SaveRoster(monsters, game.File("check.dat"));
        CHECK(ReadBytes(game.File("check.dat")) == NewContents);
    }
}

TEST_CASE("a read-only file loads, and its save is refused with the file kept")
{
    ScratchFolder dir;
    const std::string file = dir.File(MonsterFile);
    const Bytes original = RandomBytes(MonsterFileSize, 23);
    REQUIRE(WriteBytes(file, original));
    MakeReadOnly(file);
    REQUIRE(MonFileExists(file));
    TMonsterRoster monsters = Loaded(file);
    CHECK(monsters[1].HitPoints == RosterOf(original)[1].HitPoints);
    monsters[1].HitPoints = 4242;
    CHECK(ErrorOf([&] { SaveRoster(monsters, file); }) == "File access denied");
    CHECK(ReadBytes(file) == original);
}

#ifndef _WIN32
namespace {

// What a child copy does: one operation on "vmobs.dat" in its working
// folder, its outcome printed on standard output.
int RunChild(const std::string& op)
{
    TMonsterRoster monsters;
    std::string outcome;
    if (op == "exists")
        outcome = MonFileExists(MonsterFile) ? "true" : "false";
    else if (op == "present")
        outcome = MonFileNameTaken(MonsterFile) ? "true" : "false";
    else if (op == "load")
        outcome = ErrorOf([&] { LoadRoster(monsters); });
    else
        return 2;
    std::fputs(outcome.c_str(), stdout);
    return 0;
}

} // namespace

TEST_CASE("what a player may read of the file: a read-only file exists and loads, an unreadable one neither")
{
    const struct {
        int fileMode;
        const char* op;
        const char* outcome;
    } rows[] = {
        {0444, "exists", "true"},
        {0444, "load", "ok"},
        {0200, "exists", "false"},
        {0200, "load", "File access denied"},
    };
    for (const auto& row : rows) {
        CAPTURE(row.fileMode);
        CAPTURE(std::string(row.op));
        GameFolder game;
        const Bytes before = Joined(OldContents, "tail");
        game.Plant(before, row.fileMode);

        CHECK(game.Child(row.op) == row.outcome);
        GameFolder::SetMode(game.Path(), 0644);
        CHECK(game.Read() == before);
        CHECK(game.Entries() == std::vector<std::string>{MonsterFile});
    }
}

// Whatever stands there is present; what does not pass the existence test
// does not load either.
TEST_CASE("odd files under the file's name: present, and what does not exist does not load")
{
    ForEachOddTarget([](const OddTarget& target, const GameFolder& game) {
        CHECK(game.Child("exists", {}, target.saver) == target.exists);
        CHECK(game.Child("present", {}, target.saver) == "true");
        if (std::string(target.exists) == "false")
            CHECK(game.Child("load", {}, target.saver) == "File access denied");
    });
}

TEST_CASE("a link to a device in a private mount does not exist")
{
    if (::geteuid() != 0) {
        MESSAGE("makes device nodes in a private mount namespace: runs as root (as in CI)");
        return;
    }
    for (const OddDevice& device : OddDevices) {
        CAPTURE(std::string(device.name));
        GameFolder game;
        CHECK(OutputsBesideDevice(game, device, {"exists"})
              == std::vector<std::string>{"false", "character special file", ""});
        CHECK(game.Entries("dev").empty());
    }
}
#endif

int main(int argc, char** argv)
{
#ifndef _WIN32
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0)
        return RunChild(argv[2]);
#endif
    return doctest::Context(argc, argv).run();
}
