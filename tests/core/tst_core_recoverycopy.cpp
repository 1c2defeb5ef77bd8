// The recovery copy as both systems keep it: what its session had read kept
// with it, one copy for each running editor, a copy that does not read put
// aside, the root of a Windows path and a copy's name.

#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include "roster/FileLayout.h"
#include "roster/RecoveryCopy.h"
#include "tests/scratch/ScratchFolder.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// The user's folder for recovery copies, set for one test case: %LOCALAPPDATA%
// on Windows, $XDG_STATE_HOME elsewhere.
class StateFolder {
public:
    explicit StateFolder(const std::string& path)
    {
#ifdef _WIN32
        REQUIRE(::_putenv_s(Variable, path.c_str()) == 0);
#else
        REQUIRE(::setenv(Variable, path.c_str(), 1) == 0);
#endif
    }
    ~StateFolder()
    {
#ifdef _WIN32
        ::_putenv_s(Variable, "");
#else
        ::unsetenv(Variable);
#endif
    }
    StateFolder(const StateFolder&) = delete;
    StateFolder& operator=(const StateFolder&) = delete;

private:
#ifdef _WIN32
    static constexpr const char* Variable = "LOCALAPPDATA";
#else
    static constexpr const char* Variable = "XDG_STATE_HOME";
#endif
};

RecoveryContents Contents(unsigned seed, LoadState state, FileSnapshot::Kind seen)
{
    RecoveryContents contents;
    const Bytes bytes = RandomBytes(MonsterFileSize, seed);
    std::copy(bytes.begin(), bytes.end(), contents.roster.begin());
    RosterLoad read;
    read.state = state;
    read.seen.state = seen;
    read.seen.identity = {0x1122334455667788u, 42, std::int64_t(MonsterFileSize), 1700000000, 123456789};
    if (seen == FileSnapshot::Kind::Read)
        read.seen.contents = RandomBytes(MonsterFileSize - 7, seed + 1);
    contents.read = read;
    return contents;
}

bool SameContents(const RecoveryContents& a, const RecoveryContents& b)
{
    if (a.roster != b.roster || a.read.has_value() != b.read.has_value())
        return false;
    return !a.read
           || (a.read->state == b.read->state && a.read->seen.state == b.read->seen.state
               && a.read->seen.identity == b.read->seen.identity && a.read->seen.contents == b.read->seen.contents);
}

} // namespace

TEST_CASE("a recovery copy keeps what its session had read, and an earlier version's copy reads as the roster alone")
{
    for (const auto& original : {Contents(3, LoadState::Read, FileSnapshot::Kind::Read),
                                 Contents(4, LoadState::Missing, FileSnapshot::Kind::Missing),
                                 Contents(5, LoadState::Unreadable, FileSnapshot::Kind::Unread)}) {
        const Bytes bytes = EncodeRecoveryCopy(original);
        const auto back = DecodeRecoveryCopy(bytes);
        REQUIRE(back);
        CHECK(SameContents(*back, original));
        // Any byte of the record changed, or the record cut, is damage.
        for (const std::size_t at : {MonsterFileSize, MonsterFileSize + 9, MonsterFileSize + 30, bytes.size() - 1}) {
            Bytes damaged = bytes;
            damaged[at] ^= 0x40;
            CHECK_FALSE(DecodeRecoveryCopy(damaged));
        }
        CHECK_FALSE(DecodeRecoveryCopy(Bytes(bytes.begin(), bytes.end() - 1)));
    }
    const Bytes old = RandomBytes(MonsterFileSize, 6);
    const auto earlier = DecodeRecoveryCopy(old);
    REQUIRE(earlier);
    CHECK(std::equal(old.begin(), old.end(), earlier->roster.begin()));
    CHECK_FALSE(earlier->read);
    CHECK_FALSE(DecodeRecoveryCopy(Bytes(old.begin(), old.end() - 1)));
}

TEST_CASE("each editor keeps a recovery copy of its own, offered only once that editor has gone")
{
    ScratchFolder dir;
    const StateFolder state(dir.File("local"));
    const std::string game = CurrentGameDirectory();
    REQUIRE(!game.empty());
    const RecoveryContents first = Contents(11, LoadState::Read, FileSnapshot::Kind::Read);
    const RecoveryContents second = Contents(12, LoadState::Missing, FileSnapshot::Kind::Missing);
    std::vector<SetAsideCopy> aside;
    std::string firstPath;
    {
        auto a = std::make_unique<RecoveryCopies>(game);
        REQUIRE(a->Refusal().empty());
        CHECK_FALSE(a->TakeLeftCopy(aside));
        a->Write(first);
        firstPath = a->OwnPath();
        CHECK(firstPath.starts_with(dir.File("local")));
        CHECK(firstPath.ends_with(".dat"));
        CHECK(DecodeRecoveryCopy(ReadBytes(firstPath)).has_value());

        // A second editor of the same folder is offered nothing while the
        // first runs, keeps a copy of its own, and its Quit & Save leaves
        // the first one's alone.
        RecoveryCopies b(game);
        CHECK_FALSE(b.TakeLeftCopy(aside));
        b.Write(second);
        CHECK(b.OwnPath() != firstPath);
        b.RemoveOwn();
        CHECK_FALSE(std::filesystem::exists(std::filesystem::u8path(b.OwnPath().empty() ? "-" : b.OwnPath())));
        CHECK(std::filesystem::exists(std::filesystem::u8path(firstPath)));
        // The first editor ends without a word (a kill): its copy stays.
    }
    RecoveryCopies c(game);
    const auto left = c.TakeLeftCopy(aside);
    REQUIRE(left);
    CHECK(SameContents(*left, first));
    // Held by the editor that took it, it is offered to no other.
    {
        RecoveryCopies d(game);
        CHECK_FALSE(d.TakeLeftCopy(aside));
    }
    c.ReleaseLeftCopy();
    {
        RecoveryCopies e(game);
        REQUIRE(e.TakeLeftCopy(aside));
        e.DropLeftCopy();
    }
    CHECK_FALSE(std::filesystem::exists(std::filesystem::u8path(firstPath)));
    CHECK_FALSE(RecoveryCopies(game).TakeLeftCopy(aside));
    CHECK(aside.empty());
}

TEST_CASE("a recovery copy that does not read is put aside and named, never removed")
{
    ScratchFolder dir;
    const StateFolder state(dir.File("local"));
    const std::string game = CurrentGameDirectory();
    {
        RecoveryCopies writer(game);
        writer.Write(Contents(21, LoadState::Read, FileSnapshot::Kind::Read));
        const Bytes damaged = RandomBytes(MonsterFileSize + 100, 22);
        WriteBytes(writer.OwnPath(), damaged);
    }
    std::vector<SetAsideCopy> aside;
    RecoveryCopies reader(game);
    CHECK_FALSE(reader.TakeLeftCopy(aside));
    REQUIRE(aside.size() == 1);
    CAPTURE(aside[0].path);
    CHECK(aside[0].path.ends_with(".dat.damaged"));
    CHECK(ReadBytes(aside[0].path) == RandomBytes(MonsterFileSize + 100, 22));
    // Said once: the next start finds nothing to say.
    aside.clear();
    CHECK_FALSE(RecoveryCopies(game).TakeLeftCopy(aside));
    CHECK(aside.empty());
}

TEST_CASE("the root of a Windows path, of which no folder is made")
{
    const struct {
        const char* path;
        std::size_t root;
    } cases[] = {
        {"C:\\Users\\op\\AppData\\Local", 3},
        {"c:/Users", 3},
        {"C:", 0},
        {"C:relative", 0},
        {"\\\\server\\share\\Users\\op", 15},
        {"\\\\server\\share", 14},
        {"//server/share/x", 15},
        {"\\\\server", 0},
        {"\\\\server\\", 0},
        {"\\\\\\share", 0},
        {"\\\\?\\C:\\Users", 7},
        {"\\\\?\\UNC\\server\\share\\x", 21},
        {"\\\\.\\C:\\x", 7},
        {"Users\\op", 0},
        {"/home/op", 0},
        {"", 0},
    };
    for (const auto& c : cases) {
        CAPTURE(std::string(c.path));
        CHECK(WindowsRootLength(c.path) == c.root);
    }
}

TEST_CASE("a copy's name keeps the game folder's letters, of any script, and is short for any path")
{
#ifdef _WIN32
    const std::string root = "C:\\Spiele\\";
#else
    const std::string root = "/spiele/";
#endif
    const std::string stem = RecoveryCopyStem(root + "M\xc3\xb6nster H\xc3\xb6hle");
    CAPTURE(stem);
    CHECK(stem.starts_with("M\xc3\xb6nster_H\xc3\xb6hle-"));
    CHECK(stem.size() == std::string("M\xc3\xb6nster_H\xc3\xb6hle-").size() + 16);
    // A letter cut by the length limit goes whole; a deep path gives a short name.
    std::string deep = root;
    for (int i = 0; i < 400; ++i)
        deep += std::string("\xc3\xb6") + (i % 20 == 19 ? root.substr(root.size() - 1) : "");
    const std::string long_stem = RecoveryCopyStem(deep);
    CAPTURE(long_stem);
    CHECK(long_stem.size() <= 40 + 1 + 16);
    CHECK(long_stem.find("\xc3-") == std::string::npos);
    CHECK(RecoveryCopyStem(deep) != RecoveryCopyStem(deep + "x"));
}
