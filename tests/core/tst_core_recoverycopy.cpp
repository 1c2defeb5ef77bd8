// The recovery copy as both systems keep it: its folder from the
// environment (made with its parents, private whatever the umask; one that
// is a link, another user's, written by others or no folder neither read
// nor written), what its session had read kept with it, one copy for each
// running editor and nothing left beside it, the leftovers of gone editors
// removed, a copy that does not read or a link in its place put aside, an
// earlier version's copy found by its own name, the root of a Windows path,
// a copy's name, and the game folder as the current one (its links
// resolved, deeper than PATH_MAX). A child of this program ("--child"), run
// as an unprivileged user through setpriv when the suite runs as root,
// meets a folder of another user's.

#define DOCTEST_CONFIG_IMPLEMENT
#include "platform/core/Errors.h"
#include "roster/FileLayout.h"
#include "roster/RecoveryCopy.h"
#include "tests/scratch/ScratchFolder.h"

#include "tests/core/Doctest.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#ifndef _WIN32
#include "tests/scratch/GameFolder.h"

#include <climits>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// An environment variable set, or with no value taken away, for one test
// case, and put back as it was.
class Variable {
public:
    Variable(const char* name, const std::optional<std::string>& value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        REQUIRE(Set(value));
    }
    ~Variable() { Set(old_); }
    Variable(const Variable&) = delete;
    Variable& operator=(const Variable&) = delete;

private:
    bool Set(const std::optional<std::string>& value)
    {
#ifdef _WIN32
        return ::_putenv_s(name_, value ? value->c_str() : "") == 0;
#else
        return value ? ::setenv(name_, value->c_str(), 1) == 0 : ::unsetenv(name_) == 0;
#endif
    }

    const char* name_;
    std::optional<std::string> old_;
};

// The user's folder for recovery copies, set for one test case: %LOCALAPPDATA%
// on Windows, $XDG_STATE_HOME elsewhere.
#ifdef _WIN32
constexpr const char* StateVariable = "LOCALAPPDATA";
#else
constexpr const char* StateVariable = "XDG_STATE_HOME";
#endif
class StateFolder : Variable {
public:
    explicit StateFolder(const std::string& path) : Variable(StateVariable, path) {}
};

// A game folder's absolute path on this system, from its parts after the root.
#ifdef _WIN32
const std::string GameRoot = "C:\\";
#else
const std::string GameRoot = "/";
#endif
std::string GamePath(const std::string& parts)
{
    std::string path = GameRoot + parts;
    std::replace(path.begin(), path.end(), '/', GameRoot.back());
    return path;
}

// A name in a folder (UTF-8).
std::string In(const std::string& folder, const std::string& name)
{
    const auto path = (std::filesystem::u8path(folder) / std::filesystem::u8path(name)).u8string();
    return std::string(path.begin(), path.end());
}

std::vector<std::string> NamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::u8path(folder))) {
        const auto name = entry.path().filename().u8string();
        names.emplace_back(name.begin(), name.end());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string FileName(const std::string& path)
{
    const auto name = std::filesystem::u8path(path).filename().u8string();
    return std::string(name.begin(), name.end());
}

// The roster alone, as an earlier version wrote it.
RecoveryContents RosterOnly(unsigned seed)
{
    RecoveryContents contents;
    const Bytes bytes = RandomBytes(MonsterFileSize, seed);
    std::copy(bytes.begin(), bytes.end(), contents.roster.begin());
    return contents;
}

// What a new copy holds: a roster, and a session that read its file.
RecoveryContents Written(unsigned seed)
{
    RecoveryContents contents = RosterOnly(seed);
    contents.read.emplace();
    return contents;
}

bool SameRoster(const FileImage& image, const Bytes& bytes)
{
    return bytes.size() == image.size() && std::equal(bytes.begin(), bytes.end(), image.begin());
}

#ifndef _WIN32
mode_t ModeOf(const std::string& path)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}
#endif

// What RecoveryCopies of game make of the folder of the copies: why it is
// refused, whether a copy was taken, how many were put aside, and whether a
// write went through, as one line.
std::string Refused(const std::string& game)
{
    RecoveryCopies copies(game);
    std::string outcome = copies.Refusal();
    std::vector<SetAsideCopy> aside;
    outcome += copies.TakeLeftCopy(aside) ? "|taken" : "|none";
    outcome += "|" + std::to_string(aside.size()) + " aside";
    try {
        copies.Write(Written(6));
        outcome += "|written";
    } catch (const EInOutError&) {
        outcome += "|refused";
    }
    copies.DropLeftCopy();
    copies.RemoveOwn();
    return outcome;
}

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

TEST_CASE("the folder of the copies comes from the environment")
{
    const std::string none = "-";
#ifdef _WIN32
    // %LOCALAPPDATA%, when it is an absolute path.
    const struct {
        std::string local;
        std::string folder;
    } cases[] = {
        {"C:\\Users\\op\\AppData\\Local", "C:\\Users\\op\\AppData\\Local\\monedit"},
        {"C:\\state\\", "C:\\state\\monedit"},
        {"C:\\", "C:\\monedit"},
        {"\\\\server\\share\\op", "\\\\server\\share\\op\\monedit"},
        {"state", ""},
        {none, ""},
    };
    for (const auto& c : cases) {
        CAPTURE(c.local);
        const Variable local("LOCALAPPDATA", c.local == none ? std::nullopt : std::optional(c.local));
        CHECK(RecoveryDirectory() == c.folder);
        if (c.folder.empty())
            CHECK(RecoveryCopies(GamePath("games/varnholt")).Refusal() == "there is no home folder to keep it in");
    }
#else
    // $XDG_STATE_HOME when it is an absolute path, else the home's
    // .local/state.
    const struct {
        std::string state;
        std::string folder;
    } cases[] = {
        {"/srv/state", "/srv/state/monedit"},
        {none, "/home/op/.local/state/monedit"},
        {"", "/home/op/.local/state/monedit"},
        {"state", "/home/op/.local/state/monedit"},
    };
    const Variable home("HOME", "/home/op");
    for (const auto& c : cases) {
        CAPTURE(c.state);
        const Variable state("XDG_STATE_HOME", c.state == none ? std::nullopt : std::optional(c.state));
        CHECK(RecoveryDirectory() == c.folder);
    }
#endif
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

TEST_CASE("a copy is written with its folder, private, and nothing is left beside it but its lock")
{
    ScratchFolder dir;
    // Missing parents are made too.
    const std::string parent = In(dir.File("state"), "deep");
    const std::string folder = In(parent, "monedit");
    const StateFolder state(parent);
    const std::string game = GamePath("games/varnholt");
#ifndef _WIN32
    // The umask widens nothing.
    const mode_t umaskBefore = ::umask(0);
#endif
    std::string first;
    {
        RecoveryCopies copies(game);
        copies.Write(Written(7));
        first = FileName(copies.OwnPath());
        CHECK(first.starts_with(RecoveryCopyStem(game) + "."));
        CHECK(first.ends_with(".dat"));
#ifndef _WIN32
        CHECK(ModeOf(dir.File("state")) == 0700);
        CHECK(ModeOf(folder) == 0700);
        CHECK(ModeOf(copies.OwnPath()) == 0600);
#endif
    }
#ifndef _WIN32
    // A folder of the copies that others may look into is made private again.
    REQUIRE(::chmod(folder.c_str(), 0755) == 0);
#endif
    RecoveryCopies again(game);
    std::vector<SetAsideCopy> aside;
    const auto left = again.TakeLeftCopy(aside);
    REQUIRE(left);
    CHECK(SameRoster(left->roster, RandomBytes(MonsterFileSize, 7)));
    again.Write(Written(8));
#ifndef _WIN32
    ::umask(umaskBefore);
    CHECK(ModeOf(folder) == 0700);
    CHECK(ModeOf(again.OwnPath()) == 0600);
#endif
    // The two copies and the locks their editors hold (the first one's by the
    // editor that took it); nothing else.
    const std::string own = FileName(again.OwnPath());
    const auto lockOf = [](const std::string& copy) { return copy.substr(0, copy.size() - 4) + ".lock"; };
    std::vector<std::string> expected{own, lockOf(own)};
    if (own != first) {
        expected.push_back(first);
        expected.push_back(lockOf(first));
    }
    std::sort(expected.begin(), expected.end());
    CHECK(NamesIn(folder) == expected);
    again.DropLeftCopy();
    again.RemoveOwn();
    CHECK(NamesIn(folder).empty());
}

TEST_CASE("the leftovers of gone editors are removed, those of running ones stay")
{
    ScratchFolder dir;
    const StateFolder state(dir.File());
    const std::string folder = dir.File("monedit");
    const std::string game = GamePath("games/varnholt");
    const std::string stem = RecoveryCopyStem(game);
    RecoveryCopies running(game);
    running.Write(Written(1));
    const std::string own = FileName(running.OwnPath());
    // A kill in the middle of the running editor's next write, and of a gone
    // one's first: their unfinished copies; a gone editor's lock beside no
    // copy; another game folder's lock.
    const std::vector<std::string> runningLeftovers{"." + own + ".1-2.tmp"};
    const std::vector<std::string> goneLeftovers{"." + stem + ".77.dat.77-3.tmp", stem + ".77.lock"};
    const std::string other = RecoveryCopyStem(GamePath("games/other")) + ".78.lock";
    for (const auto& names : {runningLeftovers, goneLeftovers, std::vector<std::string>{other}})
        for (const std::string& name : names)
            REQUIRE(WriteBytes(In(folder, name), {}));
    std::vector<std::string> expected = NamesIn(folder);
    std::vector<SetAsideCopy> aside;
    CHECK_FALSE(RecoveryCopies(game).TakeLeftCopy(aside));
    CHECK(aside.empty());
    for (const std::string& name : goneLeftovers)
        expected.erase(std::remove(expected.begin(), expected.end(), name), expected.end());
    CHECK(NamesIn(folder) == expected);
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

#ifndef _WIN32
// A link that stands in the place of a copy, in the user's own folder, is not
// followed: reading puts the link aside, and no write goes through it.
TEST_CASE("a link in the place of a copy is put aside, and no write goes through it")
{
    ScratchFolder dir;
    const StateFolder state(dir.File());
    const std::string folder = dir.File("monedit");
    std::filesystem::create_directory(folder);
    REQUIRE(::chmod(folder.c_str(), 0700) == 0);
    const std::string target = dir.File("elsewhere");
    REQUIRE(WriteBytes(target, RandomBytes(MonsterFileSize, 4)));
    const std::string game = "/games/varnholt";
    std::filesystem::create_symlink(target, In(folder, RecoveryCopyStem(game) + ".1.dat"));

    RecoveryCopies copies(game);
    std::vector<SetAsideCopy> aside;
    CHECK_FALSE(copies.TakeLeftCopy(aside));
    REQUIRE(aside.size() == 1);
    CHECK(std::filesystem::is_symlink(aside[0].path));
    copies.Write(Written(5));
    CHECK(ReadBytes(target) == RandomBytes(MonsterFileSize, 4));
}
#endif

// The folder of the copies is taken only when it is this user's own folder,
// which no one else may write: anything else is neither read nor written,
// and what it holds stays as it was.
TEST_CASE("a folder of the copies that is not this user's alone is neither read nor written")
{
    const struct {
        const char* what;
        const char* why;
    } cases[] = {
        {"a file", "is no folder"},
#ifndef _WIN32
        {"a link to a folder", "is a symbolic link"},
        {"another user's", "belongs to another user"},
        {"writable by others", "may be written by other users"},
        {"writable by the group", "may be written by other users"},
#endif
    };
    for (const auto& c : cases) {
        CAPTURE(std::string(c.what));
        const std::string what = c.what;
#ifndef _WIN32
        // The check is by owner, so that root, whom permissions do not stop,
        // meets it as anyone does.
        if (what == "another user's" && ::geteuid() != 0) {
            MESSAGE("another user's folder: only root can give a folder away");
            continue;
        }
#endif
        ScratchFolder dir;
        const StateFolder state(dir.File());
        const std::string folder = dir.File("monedit");
        const std::string planted = dir.File("planted");
        const std::string game = GamePath("games/varnholt");
        const std::string copyName = RecoveryCopyStem(game) + ".dat";
        std::filesystem::create_directory(std::filesystem::u8path(planted));
        REQUIRE(WriteBytes(In(planted, copyName), RandomBytes(MonsterFileSize, 5)));
        std::string holder = folder;
        if (what == "a file") {
            std::filesystem::copy_file(std::filesystem::u8path(In(planted, copyName)), std::filesystem::u8path(folder));
            holder = dir.File();
        }
#ifndef _WIN32
        else if (what == "a link to a folder") {
            REQUIRE(::chmod(planted.c_str(), 0700) == 0);
            std::filesystem::create_symlink(planted, folder);
            holder = planted;
        } else {
            std::filesystem::rename(planted, folder);
            const mode_t mode = what == "writable by others" ? 0777 : what == "writable by the group" ? 0770 : 0700;
            REQUIRE(::chmod(folder.c_str(), mode) == 0);
            if (what == "another user's")
                REQUIRE(::chown(folder.c_str(), 4242, 4242) == 0);
        }
#endif
        const std::vector<std::string> before = NamesIn(holder);
        CHECK(Refused(game) == folder + " " + c.why + "|none|0 aside|refused");
        CHECK(NamesIn(holder) == before);
        if (what != "a file")
            CHECK(ReadBytes(In(holder, copyName)) == RandomBytes(MonsterFileSize, 5));
    }
}

#ifndef _WIN32
// A player meets the folder of another user, root's here, which the player
// could read: it is refused for being another's, not for its permissions.
TEST_CASE("an unprivileged user refuses a folder of the copies that another user owns")
{
    if (::geteuid() != 0) {
        MESSAGE("needs root, to run a child as another user");
        return;
    }
    ScratchFolder dir;
    REQUIRE(::chmod(dir.File().c_str(), 0755) == 0);
    const std::string folder = dir.File("monedit");
    const std::string game = "/games/varnholt";
    const std::string copy = In(folder, RecoveryCopyStem(game) + ".dat");
    std::filesystem::create_directory(folder);
    REQUIRE(::chmod(folder.c_str(), 0755) == 0);
    REQUIRE(WriteBytes(copy, RandomBytes(MonsterFileSize, 5)));
    REQUIRE(::chmod(copy.c_str(), 0644) == 0);
    ProgramOptions options;
    options.environment = {{"XDG_STATE_HOME", dir.File()}};
    options.folder = "/";
    const ProgramEnd end = RunChild({"refused", game}, As::Unprivileged, options);
    CAPTURE(end.err);
    REQUIRE(end.Exited(0));
    CHECK(end.out == folder + " belongs to another user|none|0 aside|refused");
    CHECK(NamesIn(folder) == std::vector<std::string>{FileName(copy)});
    CHECK(ReadBytes(copy) == RandomBytes(MonsterFileSize, 5));
}
#endif

// Earlier versions wrote one copy for each game folder, the roster alone,
// under a name with "_" for every byte of a letter outside ASCII.
TEST_CASE("an earlier version's copy is found by the name it gave it")
{
    ScratchFolder dir;
    const StateFolder state(dir.File());
    const std::string game = GamePath("spiele/M\xc3\xb6nster");
    const std::string folder = dir.File("monedit");
    std::filesystem::create_directory(std::filesystem::u8path(folder));
    const std::string stem = RecoveryCopyStem(game);
    const std::string copy = In(folder, "M__nster-" + stem.substr(stem.size() - 16) + ".dat");
    REQUIRE(WriteBytes(copy, RandomBytes(MonsterFileSize, 3)));
    RecoveryCopies copies(game);
    std::vector<SetAsideCopy> aside;
    const auto left = copies.TakeLeftCopy(aside);
    REQUIRE(left);
    CHECK(SameRoster(left->roster, RandomBytes(MonsterFileSize, 3)));
    CHECK_FALSE(left->read);
    copies.DropLeftCopy();
    CHECK_FALSE(std::filesystem::exists(std::filesystem::u8path(copy)));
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

    // The last part's letters, digits, "-", "_" and "." kept, each other
    // character one "_", no leading dot, at most 40 bytes; then "-" and the
    // path's hash in 16 hexadecimal digits, the part and its "-" left out
    // for the root.
    const struct {
        std::string parts;  // after the root
        std::string kept;
    } names[] = {
        {"games/varnholt", "varnholt"},
        {"other/varnholt", "varnholt"},
        {"g/Var holt\xc3\xa9*\n", "Var_holt\xc3\xa9__"},
        {"g/.varnholt", "_varnholt"},
        {"", ""},
        {"g/" + std::string(300, 'x'), std::string(40, 'x')},
    };
    for (const auto& name : names) {
        const std::string named = RecoveryCopyStem(GamePath(name.parts));
        CAPTURE(named);
        const std::string head = name.kept.empty() ? std::string() : name.kept + "-";
        CHECK(named.size() == head.size() + 16);
        CHECK(named.starts_with(head));
        CHECK(named.find_first_not_of("0123456789abcdef", head.size()) == std::string::npos);
    }
    // One folder, one name: another folder of the same last part has
    // another; a relative path has none.
    CHECK(RecoveryCopyStem(GamePath("other/varnholt")) != RecoveryCopyStem(GamePath("games/varnholt")));
    CHECK(RecoveryCopyStem("games/varnholt").empty());
#ifndef _WIN32
    // The name that every version gave the copies of this folder.
    CHECK(RecoveryCopyStem("/games/varnholt") == "varnholt-aa3c6037bdba0bb6");
#endif
}

#ifndef _WIN32
TEST_CASE("the game folder is the current one with its links resolved")
{
    ScratchFolder dir;
    const std::string real = std::filesystem::canonical(dir.Path()).string() + "/real";
    std::filesystem::create_directory(real);
    std::filesystem::create_directory_symlink(real, dir.Path() / "link");
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path() / "link");
    const std::string game = CurrentGameDirectory();
    std::filesystem::current_path(before);
    CHECK(game == real);
}

TEST_CASE("a game folder deeper than PATH_MAX has a copy with a short name")
{
    ScratchFolder dir;
    const StateFolder state(dir.File("state"));
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    // Made and entered one part at a time: no call takes the whole path.
    const std::string part(200, 'd');
    int depth = 0;
    for (; depth * int(part.size() + 1) <= PATH_MAX + 400; ++depth)
        REQUIRE((::mkdir(part.c_str(), 0700) == 0 && ::chdir(part.c_str()) == 0));
    const std::string game = CurrentGameDirectory();
    bool written = false;
    std::string name;
    std::string refusal;
    {
        RecoveryCopies copies(game);
        refusal = copies.Refusal();
        if (refusal.empty()) {
            copies.Write(Written(9));
            written = std::filesystem::exists(copies.OwnPath());
            name = FileName(copies.OwnPath());
        }
    }
    std::vector<SetAsideCopy> aside;
    const auto left = RecoveryCopies(game).TakeLeftCopy(aside);
    for (; depth > 0; --depth)
        REQUIRE((::chdir("..") == 0 && ::rmdir(part.c_str()) == 0));
    std::filesystem::current_path(before);
    CHECK(game.size() > std::size_t(PATH_MAX));
    CHECK(refusal.empty());
    CHECK(written);
    CHECK(name.size() < 80);
    REQUIRE(left);
    CHECK(SameRoster(left->roster, RandomBytes(MonsterFileSize, 9)));
}
#endif

// A child: "--child refused <game>" prints what Refused(game) makes of the
// folder of the copies. Anything else goes to doctest.
int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0 && std::strcmp(argv[2], "refused") == 0) {
        std::cout << Refused(argv[3]);
        return 0;
    }
    doctest::Context context(argc, argv);
    return context.run();
}
