// What the editor remembers of vmobs.dat at start-up against what stands
// there at Quit & Save: the file changed in place (also with its time put
// back), replaced, created or removed counts as changed; the same bytes
// written anew, or only a new time, do not. And the start-up load itself:
// read, read in part, missing or unreadable, and what a save over it risks.
// FIFOs, symbolic links and a read that fails part-way are POSIX cases.

#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include "roster/FileLayout.h"
#include "roster/FileSnapshot.h"
#include "roster/MonsterFile.h"
#include "roster/StockMonsters.h"
#include "tests/scratch/ScratchFolder.h"

#include "tests/core/Doctest.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

namespace fs = std::filesystem;

const Bytes Contents = RandomBytes(MonsterFileSize, 3);

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Changes one byte where the file stands, without renaming it.
void ChangeByte(const std::string& path, std::streamoff at)
{
    std::fstream file(fs::u8path(path), std::ios::in | std::ios::out | std::ios::binary);
    REQUIRE(file.is_open());
    file.seekg(at);
    char old = 0;
    REQUIRE(file.get(old));
    file.seekp(at);
    REQUIRE(file.put(char(old ^ 1)));
}

// Changes one byte where the file stands, then sets its time back.
void ChangeInPlace(const std::string& path, std::streamoff at)
{
    const auto before = fs::last_write_time(fs::u8path(path));
    ChangeByte(path, at);
    fs::last_write_time(fs::u8path(path), before);
}

const char* Name(LoadState state)
{
    switch (state) {
    case LoadState::Read: return "Read";
    case LoadState::Missing: return "Missing";
    case LoadState::Unreadable: return "Unreadable";
    case LoadState::Incomplete: return "Incomplete";
    }
    return "?";
}

const char* Name(SaveRisk risk)
{
    switch (risk) {
    case SaveRisk::None: return "None";
    case SaveRisk::ChangedSince: return "ChangedSince";
    case SaveRisk::Incomplete: return "Incomplete";
    case SaveRisk::Unread: return "Unread";
    }
    return "?";
}

} // namespace

TEST_CASE("what counts as a change of the file since it was read")
{
    const struct {
        const char* tag;
        const char* start;  // "file", "long file" (past the monster file's size), "none", "fifo"
        const char* change;
        bool matches;
    } rows[] = {
        {"file left alone", "file", "", true},
        {"the same bytes renamed over it", "file", "same bytes anew", true},
        {"only its time changed", "file", "touch", true},
        {"one byte changed, time put back", "file", "one byte", false},
        {"other bytes renamed over it", "file", "replace", false},
        {"removed", "file", "remove", false},
        {"long file, a byte past the records changed", "long file", "tail byte", false},
        {"no file, still none", "none", "", true},
        {"no file, then one created", "none", "create", false},
#ifndef _WIN32
        {"unread FIFO left alone", "fifo", "", true},
        {"unread FIFO replaced by a file", "fifo", "replace", false},
#endif
    };
    for (const auto& row : rows) {
        CAPTURE(row.tag);
        const std::string start = row.start, change = row.change;
        ScratchFolder dir;
        const std::string name = dir.File(MonsterFile);
        const Bytes tail = start == "long file" ? RandomBytes(5000, 4) : Bytes();
        FileSnapshot read;
        if (start == "fifo") {
#ifndef _WIN32
            REQUIRE(::mkfifo(name.c_str(), 0644) == 0);
#endif
            read = FileSnapshot::Take(name);
            REQUIRE(read.state == FileSnapshot::Kind::Unread);
        } else if (start == "none") {
            read = FileSnapshot::Take(name);
            REQUIRE(read.state == FileSnapshot::Kind::Missing);
        } else {
            REQUIRE(WriteBytes(name, Contents + tail));
            // An hour old, so that any later write gives it a time of its own.
            fs::last_write_time(fs::u8path(name), fs::file_time_type::clock::now() - std::chrono::hours(1));
            TMonsterRoster monsters;
            read = LoadRoster(monsters, name);
            REQUIRE(read.state == FileSnapshot::Kind::Read);
        }

        const std::string other = dir.File("other");
        if (change == "same bytes anew" || change == "replace") {
            REQUIRE(WriteBytes(other, change == "replace" ? RandomBytes(MonsterFileSize, 5) : Contents));
            fs::rename(fs::u8path(other), fs::u8path(name));
        } else if (change == "touch") {
            fs::last_write_time(fs::u8path(name), fs::last_write_time(fs::u8path(name)) - std::chrono::hours(24 * 3650));
        } else if (change == "one byte") {
            ChangeInPlace(name, 1000);
        } else if (change == "tail byte") {
            ChangeByte(name, std::streamoff(MonsterFileSize) + 10);
        } else if (change == "remove") {
            REQUIRE(fs::remove(fs::u8path(name)));
        } else if (change == "create") {
            REQUIRE(WriteBytes(name, Contents));
        }
        CHECK(FileSnapshot::Take(name).Matches(read) == row.matches);
    }
}

TEST_CASE("the start-up load: what it reads, what it falls back to, what a save risks")
{
    const struct {
        const char* start;  // what stands under the name
        LoadState state;
        bool stock;         // the roster holds the stock set afterwards
        SaveRisk risk;
    } rows[] = {
        {"file", LoadState::Read, false, SaveRisk::None},
        {"empty", LoadState::Read, false, SaveRisk::None},
        {"none", LoadState::Missing, true, SaveRisk::None},
        {"directory", LoadState::Missing, true, SaveRisk::None},
        // The file changed after the load.
        {"changed", LoadState::Read, false, SaveRisk::ChangedSince},
#ifndef _WIN32
        {"fifo", LoadState::Unreadable, true, SaveRisk::Unread},
        {"dangling link", LoadState::Unreadable, true, SaveRisk::Unread},
        // Opens, then fails on the read.
        {"read fails part-way", LoadState::Incomplete, false, SaveRisk::Incomplete},
#endif
    };
    for (const auto& row : rows) {
        CAPTURE(row.start);
        const std::string start = row.start;
        ScratchFolder dir;
        const std::string name = dir.File(MonsterFile);
        if (start == "file" || start == "changed")
            REQUIRE(WriteBytes(name, Contents));
        else if (start == "empty")
            REQUIRE(WriteBytes(name, {}));
        else if (start == "directory")
            REQUIRE(fs::create_directory(fs::u8path(name)));
#ifndef _WIN32
        else if (start == "fifo")
            REQUIRE(::mkfifo(name.c_str(), 0644) == 0);
        else if (start == "dangling link")
            fs::create_symlink(dir.Path() / "gone", fs::u8path(name));
        else if (start == "read fails part-way")
            fs::create_symlink("/proc/self/mem", fs::u8path(name));
#endif

        TMonsterRoster monsters;
        const RosterLoad load = LoadRosterOrStock(monsters, name);
        CHECK(Name(load.state) == std::string(Name(row.state)));
        CHECK(bool(load.failure) == (row.state == LoadState::Incomplete));
        FileImage image, expected{};
        EncodeRoster(monsters, image);
        if (row.stock)
            EncodeRoster(StockRoster(), expected);
        else if (start == "file" || start == "changed")
            std::copy(Contents.begin(), Contents.end(), expected.begin());
        if (start != "read fails part-way")  // whatever the read got before it failed
            CHECK(image == expected);
        if (start == "changed")
            ChangeInPlace(name, 1000);
        CHECK(Name(RiskOfSaving(load, name)) == std::string(Name(row.risk)));
    }
}
