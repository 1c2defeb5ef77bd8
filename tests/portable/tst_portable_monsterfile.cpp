// The monster file as both systems build it: read and saved again byte for
// byte, slack included; short, empty and long files; a folder under its
// name; a read-only file that loads but is not saved over.

#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include "platform/core/Errors.h"
#include "roster/MonsterFile.h"
#include "roster/FileLayout.h"
#include "roster/RecoveryCopy.h"
#include "tests/portable/Scratch.h"

#include <doctest/doctest.h>

#include <cstdlib>
#include <string>

namespace {

// Puts files of known random bytes on disk, runs them through LoadRoster and SaveRoster, and
// compares the bytes that stand there afterwards. Loaded starts from a fresh roster at each call,
// so nothing of an earlier load can hide a byte that was not read. The recovery copy case first
// points an environment variable into its scratch folder, and the copy's path has to be asked for
// after that.
TMonsterRoster Loaded(const std::string& path)
{
    TMonsterRoster monsters;
    LoadRoster(monsters, path);
    return monsters;
}

} // namespace

TEST_CASE("a whole file is saved again byte for byte, slack bytes included")
{
    ScratchDir dir;
    const std::string file = dir.File("vmobs.dat");
    const Bytes original = RandomBytes(MonsterFileSize, 20);
    WriteBytes(file, original);
    REQUIRE(MonFileExists(file));
    SaveRoster(Loaded(file), file);
    CHECK(ReadBytes(file) == original);
}

TEST_CASE("short, empty and long files fill what they cover and save whole")
{
    const Bytes full = RandomBytes(MonsterFileSize, 21);
    // Record 5's weapon starts at 4 * 239 + 69: a cut three characters into it.
    const std::size_t cutInWeapon = 4 * RecordSize + 69 + 1 + 3;
    // The third size is 4 * 239 + 69 + 1 + 3 = 1029: four whole records, then 73 bytes of record
    // 5.
    for (const std::size_t size : {std::size_t(0), RecordSize, cutInWeapon, MonsterFileSize + 1000}) {
        CAPTURE(size);
        ScratchDir dir;
        const std::string file = dir.File("vmobs.dat");
        Bytes contents = size <= MonsterFileSize ? Bytes(full.begin(), full.begin() + std::ptrdiff_t(size))
                                                 : RandomBytes(size, 22);
        WriteBytes(file, contents);
        const TMonsterRoster monsters = Loaded(file);
        // What the file did not cover is as an empty roster has it.
        Bytes expected(MonsterFileSize, 0);
        // For the 1029-byte cut, bytes 0 to 1028 come from the file and the rest stay zero. For
        // the long file min stops the copy before the 1000 extra bytes, which the save is expected
        // to drop.
        std::copy_n(contents.begin(), std::min(size, MonsterFileSize), expected.begin());
        SaveRoster(monsters, file);
        CHECK(ReadBytes(file) == expected);
    }
}

TEST_CASE("a folder named vmobs.dat is no monster file")
{
    ScratchDir dir;
    std::filesystem::create_directory(dir.Path() / "vmobs.dat");
    CHECK_FALSE(MonFileExists(dir.File("vmobs.dat")));
    CHECK_FALSE(MonFileExists(dir.File("missing.dat")));
    CHECK_FALSE(MonFileExists(""));
}

TEST_CASE("a read-only file loads, and its save is refused with the file kept")
{
    ScratchDir dir;
    const std::string file = dir.File("vmobs.dat");
    const Bytes original = RandomBytes(MonsterFileSize, 23);
    WriteBytes(file, original);
    MakeReadOnly(file);
    REQUIRE(MonFileExists(file));
    TMonsterRoster monsters = Loaded(file);
    // Makes the roster differ from the file: an unchanged one would write the same bytes, and the
    // last comparison could not tell a refused save from one that went through.
    monsters[1].HitPoints = 4242;
    try {
        SaveRoster(monsters, file);
        // FAIL leaves the case by an exception of doctest's own, which the handler for EInOutError
        // does not catch.
        FAIL("saved over a read-only file");
    } catch (const EInOutError& e) {
        CHECK(std::string(e.what()) == "File access denied");
    }
    CHECK(ReadBytes(file) == original);
}

TEST_CASE("loading a missing file says File not found")
{
    ScratchDir dir;
    TMonsterRoster monsters;
    try {
        LoadRoster(monsters, dir.File("vmobs.dat"));
        FAIL("loaded a missing file");
    } catch (const EInOutError& e) {
        CHECK(std::string(e.what()) == "File not found");
    }
}

TEST_CASE("the recovery copy lies in the user's own folder for it and reads back whole")
{
    ScratchDir dir;
    // The user's folder for such files: %LOCALAPPDATA% on Windows,
    // $XDG_STATE_HOME elsewhere.
#ifdef _WIN32
    const char* variable = "LOCALAPPDATA";
    REQUIRE(::_putenv_s(variable, dir.File("local").c_str()) == 0);
    const std::string folder = dir.File("local") + "\\monedit";
#else
    const char* variable = "XDG_STATE_HOME";
    // Has to come before RecoveryCopyPath, so that the copy lands in the scratch folder and not in
    // that of the user who runs the tests. The 1 replaces a value already set.
    REQUIRE(::setenv(variable, dir.File("local").c_str(), 1) == 0);
    const std::string folder = dir.File("local") + "/monedit";
#endif
    const std::string game = CurrentGameDirectory();
    REQUIRE(!game.empty());
    const std::string copy = RecoveryCopyPath(game);
    CAPTURE(copy);
    CHECK(copy.starts_with(folder));
    CHECK(copy.ends_with(".dat"));
    CHECK_FALSE(ReadRecoveryCopy(copy));

    FileImage image;
    const Bytes bytes = RandomBytes(MonsterFileSize, 24);
    std::copy(bytes.begin(), bytes.end(), image.begin());
    // The test itself never creates the folder "local", so this also covers a first write with no
    // folder there yet.
    WriteRecoveryCopy(copy, image);
    CHECK(ReadRecoveryCopy(copy) == image);
    RemoveRecoveryCopy(copy);
    CHECK_FALSE(ReadRecoveryCopy(copy));
#ifdef _WIN32
    ::_putenv_s(variable, "");
#else
    ::unsetenv(variable);
#endif
}
