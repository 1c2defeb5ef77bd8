// The file core: the operator's error texts with the system's own numbers,
// the descriptor (reads and writes where asked, the errors of an open), the
// temporary file (named beside its target, gone unless committed), the safe
// save (a new file, a replaced one, nothing left beside it, a read-only file
// refused and kept, no folder on the way or a folder in the file's place),
// and the status of a path; on Windows also the save in place of a file that
// another program holds open without letting it be renamed. (The writer
// lock: tst_core_writerlock.cpp.)
//
// On POSIX systems also the safe write met through real files: permissions,
// a full disk, mode, owner and extended attributes carried over, symbolic
// links, odd targets (FIFOs, devices, bind mounts, other users' files,
// leftovers of killed saves, tests/core/OddTargets.h), a file of two hard
// links, the temporary names made in advance by another user, a fault
// injected at every system call of the write, and a large sparse file under
// a memory limit. Cases about permissions, other users or a limit run in a
// child copy of this program ("--child save") in a game folder of
// tests/scratch/GameFolder.h, as an unprivileged user when the suite runs as
// root; the fault cases preload a shim (faultshim.cpp) into it.

#define DOCTEST_CONFIG_IMPLEMENT
#include "platform/core/Errors.h"
#include "platform/core/FileDescriptor.h"
#include "platform/core/SafeWrite.h"
#include "platform/core/TempFile.h"
#include "tests/core/OddTargets.h"
#include "tests/scratch/ScratchFolder.h"

#include "tests/core/Doctest.h"

#ifdef _WIN32
#include "platform/core/Win32Path.h"

#include <process.h>
#include <windows.h>
#else
#include "tests/scratch/GameFolder.h"
#include "tests/scratch/Program.h"

#include <csignal>
#include <cstdio>
#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace {

void Save(const std::string& path, const Bytes& bytes)
{
    WriteFileSafely(path, std::span(bytes));
}

void SaveNewContents(const std::string& path)
{
    Save(path, NewContents);
}

// What a person would be shown of a file operation (running out of memory
// included), or "ok".
std::string ErrorOf(const auto& action)
{
    try {
        action();
        return "ok";
    } catch (const std::exception& e) {
        return ErrorText(e);
    }
}

// What one system says where the other says something else.
#ifdef _WIN32
constexpr const char* BySystem(const char*, const char* windows)
{
    return windows;
}
#else
constexpr const char* BySystem(const char* posix, const char*)
{
    return posix;
}
#endif

using Names = std::vector<std::string>;

} // namespace

TEST_CASE("the error texts carry the system's own numbers")
{
    struct Case {
        int code;
        const char* text;
    };
#ifdef _WIN32
    // Windows' numbers: ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND,
    // ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION, ERROR_DISK_FULL.
    const Case cases[] = {{2, "File not found"},     {3, "File not found"}, {5, "File access denied"},
                          {32, "I/O error 32"},      {112, "I/O error 112"}, {1117, "I/O error 1117"}};
    for (const Case& c : cases)
        CHECK(std::string(EInOutError::OfSystem(unsigned(c.code)).what()) == c.text);
    // What our own code raises by errno is said with Windows' number of the
    // same meaning, and keeps its errno for the callers.
    CHECK(EInOutError::MessageFor(ENOSPC) == "I/O error 112");
    CHECK(EInOutError::MessageFor(EISDIR) == "File access denied");
    CHECK(EInOutError::OfSystem(112).ErrorCode() == ENOSPC);
    CHECK(EInOutError::OfSystem(2).ErrorCode() == ENOENT);
#else
    const Case cases[] = {{ENOENT, "File not found"}, {ENOTDIR, "File not found"}, {EACCES, "File access denied"},
                          {EPERM, "File access denied"}, {ENOSPC, "I/O error 28"}, {EIO, "I/O error 5"}};
    for (const Case& c : cases)
        CHECK(std::string(EInOutError(c.code).what()) == c.text);
#endif
}

// Reads and writes at an offset leave the file position alone; a read past
// the end gets what there is, a read at the end nothing.
TEST_CASE("the descriptor reads and writes where asked and moves with its file")
{
    ScratchFolder dir;
    auto file = FileDescriptor::Open(dir.File("f"), O_RDWR | O_CREAT | O_EXCL, 0600);
    file.WriteAll("abcdef", 6);
    file.WriteAllAt("XY", 2, 1);
    char buffer[8] = {};
    CHECK(file.ReadUpToAt(buffer, sizeof buffer, 4) == 2);
    CHECK(std::string(buffer, 2) == "ef");
    CHECK(file.ReadUpTo(buffer, sizeof buffer) == 0);  // still at the end of the first write
    file.Truncate(3);
    CHECK(file.Status().st_size == 3);
    FileDescriptor moved = std::move(file);
    CHECK_FALSE(file.IsOpen());
    CHECK(moved.IsOpen());
    moved.Close();
    CHECK_FALSE(moved.IsOpen());
    CHECK(ReadBytes(dir.File("f")) == Bytes{'a', 'X', 'Y'});
}

TEST_CASE("an open of what is not there says File not found, of a name taken or a folder the system's words")
{
    const struct {
        const char* name;
        int flags;
        const char* error;
    } rows[] = {
        {"missing.dat", O_RDONLY, "File not found"},
        {"no-folder/missing.dat", O_RDONLY, "File not found"},
        // EEXIST; Windows' ERROR_FILE_EXISTS.
        {"f", O_WRONLY | O_CREAT | O_EXCL, BySystem("I/O error 17", "I/O error 80")},
        // EISDIR; Windows' ERROR_ACCESS_DENIED.
        {"folder", O_WRONLY, BySystem("I/O error 21", "File access denied")},
    };
    for (const auto& row : rows) {
        CAPTURE(std::string(row.name));
        ScratchFolder dir;
        REQUIRE(WriteBytes(dir.File("f"), {'x'}));
        std::filesystem::create_directory(dir.Path() / "folder");
        CHECK(ErrorOf([&] { FileDescriptor::Open(dir.File(row.name), row.flags, 0600); }) == row.error);
    }
}

// Beside its target under a name that tells who made it, in which process;
// gone again unless committed, and then the target's new contents.
TEST_CASE("a temporary file lies beside its target under its maker's name and goes unless committed")
{
    for (const bool commit : {true, false}) {
        CAPTURE(commit);
        ScratchFolder dir;
        const std::string target = dir.File("vmobs.dat");
        REQUIRE(WriteBytes(target, OldContents));
        CHECK(DirectoryOf(target) == dir.File() + char(std::filesystem::path::preferred_separator));
        CHECK(DirectoryOf("vmobs.dat") == std::string());
#ifdef _WIN32
        const std::string maker = std::to_string(::_getpid()) + "-";
#else
        const std::string maker = std::to_string(::geteuid()) + "-" + std::to_string(::getpid()) + "-";
#endif
        {
            TempFile temp(target, 0600);
            const Names names = dir.Names();
            REQUIRE(names.size() == 2);
            CAPTURE(names.front());
            CHECK(names.front().starts_with(".vmobs.dat." + maker));
            CHECK(names.front().ends_with(".tmp"));
            temp.File().WriteAll(NewContents.data(), NewContents.size());
            if (commit)
                temp.CommitOver();
        }
        CHECK(dir.Names() == Names{"vmobs.dat"});
        CHECK(ReadBytes(target) == (commit ? NewContents : OldContents));
    }
}

TEST_CASE("a save creates or replaces the file whole and leaves nothing beside it")
{
    ScratchFolder dir;
    const std::string target = dir.File("vmobs.dat");
    const Bytes first = RandomBytes(31309, 1);
    Save(target, first);
    CHECK(ReadBytes(target) == first);

    // Shorter, longer and empty contents replace what was there exactly.
    for (const std::size_t size : {std::size_t(239), std::size_t(40000), std::size_t(0), std::size_t(31309)}) {
        CAPTURE(size);
        const Bytes next = RandomBytes(size, unsigned(size) + 7);
        Save(target, next);
        CHECK(ReadBytes(target) == next);
    }
    CHECK(dir.Names() == Names{"vmobs.dat"});
}

TEST_CASE("a save replaces a file that another reader holds open")
{
    ScratchFolder dir;
    const std::string target = dir.File("vmobs.dat");
    const Bytes old = RandomBytes(31309, 2);
    WriteBytes(target, old);
    FileDescriptor reader = FileDescriptor::Open(target, O_RDONLY);
    const Bytes replacement = RandomBytes(31309, 3);
    Save(target, replacement);
    CHECK(ReadBytes(target) == replacement);
    CHECK(dir.Names() == Names{"vmobs.dat"});
}

TEST_CASE("a read-only file is refused with File access denied and kept")
{
    ScratchFolder dir;
    const std::string target = dir.File("vmobs.dat");
    const Bytes old = RandomBytes(31309, 4);
    WriteBytes(target, old);
    MakeReadOnly(target);
    CHECK(ErrorOf([&] { Save(target, RandomBytes(31309, 5)); }) == "File access denied");
    CHECK(ReadBytes(target) == old);
    CHECK(dir.Names() == Names{"vmobs.dat"});
    FileStatus status;
    REQUIRE(StatusOfPath(target, status));
    CHECK((status.st_mode & 0222) == 0);
}

#ifdef _WIN32
TEST_CASE("a file held open by a program that forbids its renaming is rewritten in place")
{
    ScratchFolder dir;
    const std::string target = dir.File("vmobs.dat");
    WriteBytes(target, RandomBytes(40000, 9));
    // As the C run-time opens a file: others may read and write, but not
    // rename or delete it.
    const HANDLE holder = ::CreateFileW(Widened(target).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    REQUIRE(holder != INVALID_HANDLE_VALUE);
    const Bytes replacement = RandomBytes(31309, 10);
    Save(target, replacement);
    // The holder's handle reads the new contents: the same file, rewritten
    // and cut to the new size.
    std::vector<unsigned char> seen(50000);
    DWORD n = 0;
    CHECK(::ReadFile(holder, seen.data(), DWORD(seen.size()), &n, nullptr));
    seen.resize(n);
    ::CloseHandle(holder);
    CHECK(seen == replacement);
    CHECK(ReadBytes(target) == replacement);
    CHECK(dir.Names() == Names{"vmobs.dat"});
}
#endif

// Nothing is made on the way, and what stands in the file's place stays.
TEST_CASE("a save with no folder on the way or a folder in the file's place is refused and changes nothing")
{
    const struct {
        const char* name;
        const char* error;  // nullptr: the system's own error
    } rows[] = {
        {"nowhere/vmobs.dat", "File not found"},
        {"vmobs.dat/vmobs.dat", "File not found"},
        {"folder", BySystem("I/O error 21", nullptr)},
    };
    for (const auto& row : rows) {
        CAPTURE(std::string(row.name));
        ScratchFolder dir;
        REQUIRE(WriteBytes(dir.File("vmobs.dat"), OldContents));
        std::filesystem::create_directory(dir.Path() / "folder");
        const std::string error = ErrorOf([&] { SaveNewContents(dir.File(row.name)); });
        if (row.error)
            CHECK(error == row.error);
        else
            CHECK(error != "ok");
        CHECK(ReadBytes(dir.File("vmobs.dat")) == OldContents);
        CHECK(std::filesystem::is_directory(dir.Path() / "folder"));
        CHECK(dir.Names() == Names{"folder", "vmobs.dat"});
        CHECK(dir.Names("folder").empty());
    }
}

TEST_CASE("the status of a path tells files apart and knows one file by two names")
{
    ScratchFolder dir;
    WriteBytes(dir.File("a.dat"), RandomBytes(100, 8));
    WriteBytes(dir.File("b.dat"), RandomBytes(100, 8));
    FileStatus a, b, again;
    REQUIRE(StatusOfPath(dir.File("a.dat"), a));
    REQUIRE(StatusOfPath(dir.File("b.dat"), b));
    REQUIRE(StatusOfPath(dir.File("./a.dat"), again));
    CHECK(S_ISREG(a.st_mode));
    CHECK(a.st_size == 100);
    CHECK((a.st_dev != b.st_dev || a.st_ino != b.st_ino));
    CHECK((a.st_dev == again.st_dev && a.st_ino == again.st_ino));

    FileStatus folder;
    REQUIRE(StatusOfPath(dir.File("."), folder));
    CHECK(S_ISDIR(folder.st_mode));
    FileStatus none;
    CHECK_FALSE(StatusOfPath(dir.File("none.dat"), none));
    CHECK(errno == ENOENT);
}

#ifndef _WIN32
namespace {

constexpr std::size_t FileSize = GameFileSize;

Bytes First(const Bytes& bytes, std::size_t size)
{
    return Bytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(size));
}

// text cut at every sep, empty parts kept.
Names Split(const std::string& text, const std::string& sep)
{
    Names parts;
    std::string::size_type from = 0;
    for (std::string::size_type at; (at = text.find(sep, from)) != std::string::npos; from = at + sep.size())
        parts.push_back(text.substr(from, at - from));
    parts.push_back(text.substr(from));
    return parts;
}

// The lines of text that hold something.
Names Lines(const std::string& text)
{
    Names lines = Split(text, "\n");
    lines.erase(std::remove(lines.begin(), lines.end(), std::string()), lines.end());
    return lines;
}

std::string JoinedText(const Names& names, const std::string& sep)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : sep) + name;
    return text;
}

// Where name stands first and last in names; -1 when nowhere.
std::ptrdiff_t IndexOf(const Names& names, const std::string& name)
{
    const auto at = std::find(names.begin(), names.end(), name);
    return at == names.end() ? -1 : at - names.begin();
}

std::ptrdiff_t LastIndexOf(const Names& names, const std::string& name)
{
    const auto at = std::find(names.rbegin(), names.rend(), name);
    return at == names.rend() ? -1 : names.rend() - at - 1;
}

// Calls fault_arm or fault_disarm of the preloaded shim, if there is one.
void FaultHook(const char* name)
{
    if (auto* hook = reinterpret_cast<void (*)()>(::dlsym(RTLD_DEFAULT, name)))
        hook();
}

// Lets this process have only headroom bytes of address space beyond what it
// holds now. Relative, because a sanitizer's run-time holds terabytes of it
// from the start; a large allocation then fails in either build.
bool LimitAddressSpace(rlim_t headroom)
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return false;
    char line[256];
    unsigned long long kilobytes = 0;
    while (std::fgets(line, sizeof line, status) && std::sscanf(line, "VmSize: %llu kB", &kilobytes) != 1) {
    }
    std::fclose(status);
    const rlimit limit{rlim_t(kilobytes) * 1024 + headroom, rlim_t(kilobytes) * 1024 + headroom};
    return kilobytes > 0 && setrlimit(RLIMIT_AS, &limit) == 0;
}

// What a child copy does: the safe write of NewContents over "vmobs.dat" in
// its working folder, its outcome printed on standard output. It may be
// given "fsize=N" (a file-size limit of N bytes) and "memory=N" (N MiB of
// address space beyond what the child holds).
int RunChild(const std::string& op, const Names& arguments)
{
    if (op != "save")
        return 2;
    for (const std::string& argument : arguments) {
        const rlim_t value = rlim_t(std::atoll(argument.c_str() + argument.find('=') + 1));
        if (argument.starts_with("fsize=")) {
            const rlimit limit{value, value};
            std::signal(SIGXFSZ, SIG_IGN);
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                return 2;
        } else if (!argument.starts_with("memory=") || !LimitAddressSpace(value << 20)) {
            return 2;
        }
    }
    FaultHook("fault_arm");
    const std::string outcome = ErrorOf([&] { SaveNewContents(GameFile); });
    FaultHook("fault_disarm");
    std::fputs(outcome.c_str(), stdout);
    return 0;
}

} // namespace

TEST_CASE("what the folder's and the file's permissions let a player save")
{
    const struct {
        const char* name;
        int fileMode;  // -1: no file
        int dirMode;
        const char* outcome;
        const char* fileAfter;  // "old", "new" or "none"
    } rows[] = {
        {"read-only file refuses the save", 0444, 0755, "File access denied", "old"},
        {"read-only file in a read-only folder refuses the save", 0444, 0555, "File access denied", "old"},
        {"writable file in a read-only folder is saved in place", 0644, 0555, "ok", "new"},
        {"read-only folder takes no new file", -1, 0555, "File access denied", "none"},
        {"writable folder takes a new file", -1, 0755, "ok", "new"},
    };
    for (const auto& row : rows) {
        CAPTURE(std::string(row.name));
        GameFolder game;
        // Longer than a monster file: a save in place must cut the rest off.
        const Bytes before = Joined(OldContents, "tail");
        if (row.fileMode >= 0)
            game.Plant(before, row.fileMode);
        GameFolder::SetMode(game.Dir(), row.dirMode);

        CHECK(game.Child("save") == row.outcome);
        const std::string after = row.fileAfter;
        if (after == "none") {
            CHECK(game.Read() == std::nullopt);
            CHECK(game.Entries().empty());
        } else {
            GameFolder::SetMode(game.Path(), 0644);
            CHECK(game.Read() == (after == "old" ? before : NewContents));
            CHECK(game.Entries() == Names{GameFile});
        }
    }
}

TEST_CASE("a full disk fails the save with the old file kept, in place and as a new file")
{
    struct Row {
        std::string name;
        std::size_t oldSize;
        std::size_t sizeLimit;
        const char* outcome;
    };
    for (const bool inPlace : {false, true}) {
        const std::string path = inPlace ? "in place" : "new file";
        const Row rows[] = {
            {path + ": no room for the first write", FileSize, 0, "I/O error 27"},
            {path + ": short write in the middle", FileSize, 10000, "I/O error 27"},
            {path + ": one byte short", FileSize, FileSize - 1, "I/O error 27"},
            {path + ": a shorter file, room for part of the new one", 10000, 16384, "I/O error 27"},
            {path + ": just enough room", FileSize, FileSize, "ok"},
        };
        for (const Row& row : rows) {
            CAPTURE(std::string(row.name));
            GameFolder game;
            const Bytes old = First(OldContents, row.oldSize);
            game.Plant(old);
            if (inPlace)
                GameFolder::SetMode(game.Dir(), 0555);
            CHECK(game.Child("save", {"fsize=" + std::to_string(row.sizeLimit)}) == row.outcome);
            CHECK(game.Read() == (std::string(row.outcome) == "ok" ? NewContents : old));
            GameFolder::SetMode(game.Dir(), 0755);
            CHECK(game.Entries() == Names{GameFile});
        }
    }
}

TEST_CASE("the file's mode and owner carry over to the saved file")
{
    const struct {
        const char* name;
        int mode;
    } rows[] = {
        {"owner only", 0600}, {"group reads", 0640}, {"others read, group does not", 0604},
        {"everyone writes", 0666}, {"executable", 0751}, {"set-id bits", 06750},
    };
    for (const auto& row : rows) {
        CAPTURE(std::string(row.name));
        GameFolder game;
        game.Plant(OldContents, row.mode);
        GameFolder::SetMode(game.Path(), row.mode);  // again: giving the file away may clear the set-id bits
        struct stat before {};
        REQUIRE(::stat(game.Path().c_str(), &before) == 0);

        SaveNewContents(game.Path());
        struct stat after {};
        REQUIRE(::stat(game.Path().c_str(), &after) == 0);
        CHECK(int(after.st_mode & 07777) == row.mode);
        CHECK(after.st_uid == before.st_uid);
        CHECK(after.st_gid == before.st_gid);
        CHECK(game.Read() == NewContents);
    }
}

TEST_CASE("a symbolic link is saved through and kept, one that leads nowhere refused")
{
    // "@" stands for the game folder. The link is "vmobs.dat"; "hop", when
    // given, is a second link on the way.
    const struct {
        const char* name;
        const char* link;
        const char* hop;
        const char* target;
        bool targetExists;
    } rows[] = {
        {"relative link", "data/real.dat", "", "data/real.dat", true},
        {"absolute link", "@/data/real.dat", "", "data/real.dat", true},
        {"link to a link", "data/hop", "real.dat", "data/real.dat", true},
        // A link that leads nowhere is refused: no file is made where it points.
        {"link to a missing file", "data/real.dat", "", "data/real.dat", false},
        {"absolute link to a missing file", "@/data/real.dat", "", "data/real.dat", false},
        {"link to a link to a missing file", "data/hop", "real.dat", "data/real.dat", false},
        {"link into a missing folder", "data/gone/real.dat", "", "data/gone/real.dat", false},
    };
    for (const auto& row : rows) {
        CAPTURE(std::string(row.name));
        GameFolder game;
        std::filesystem::create_directory(game.Path("data"));
        std::string link = row.link;
        if (link.starts_with("@"))
            link = game.Dir() + link.substr(1);
        const std::string hop = row.hop;
        REQUIRE(::symlink(link.c_str(), game.Path().c_str()) == 0);
        if (!hop.empty())
            REQUIRE(::symlink(hop.c_str(), game.Path("data/hop").c_str()) == 0);
        if (row.targetExists)
            game.Plant(OldContents, 0640, row.target);

        CHECK(ErrorOf([&] { SaveNewContents(game.Path()); }) == (row.targetExists ? "ok" : "File access denied"));
        char text[4096] = {};
        CHECK(::readlink(game.Path().c_str(), text, sizeof text - 1) == ssize_t(link.size()));
        CHECK(std::string(text) == link);
        if (row.targetExists)
            CHECK(game.Read(row.target) == NewContents);
        else
            CHECK(game.Read(row.target) == std::nullopt);
        CHECK(game.Entries() == Names{"data", GameFile});
        Names data = hop.empty() ? Names() : Names{"hop"};
        if (row.targetExists)
            data.push_back("real.dat");
        CHECK(game.Entries("data") == data);
    }
}

TEST_CASE("odd files under the file's name: what the save does to each")
{
    ForEachOddTarget([](const OddTarget& target, const GameFolder& game) {
        CHECK(game.Child("save", {}, target.saver) == target.saved);
        target.check(game);
    });
}

TEST_CASE("a link to a device in a private mount is refused")
{
    if (::geteuid() != 0) {
        MESSAGE("makes device nodes in a private mount namespace: runs as root (as in CI)");
        return;
    }
    for (const OddDevice& device : OddDevices) {
        CAPTURE(std::string(device.name));
        GameFolder game;
        CHECK(OutputsBesideDevice(game, device, {"save"})
              == Names{"File access denied", "character special file", ""});
        // Outside the namespace the folder was never anything but empty.
        CHECK(game.Entries("dev").empty());
    }
}

// A vmobs.dat bound over from elsewhere (a game in a container) cannot be
// renamed over: it is rewritten in place, and the file it stands for takes
// the new contents.
TEST_CASE("a file bound over the name in a private mount is rewritten in place")
{
    if (::geteuid() != 0) {
        MESSAGE("binds a file in a private mount namespace: runs as root (as in CI)");
        return;
    }
    GameFolder game;
    game.Plant(OldContents);
    REQUIRE(std::filesystem::create_directory(game.Path("store")));
    const std::string stored = game.Path("store/" + GameFile);
    REQUIRE(std::filesystem::copy_file(game.Path(), stored));
    ProgramOptions options;
    options.folder = game.Dir();
    const ProgramEnd end = RunProgram({"unshare", "--mount", "--propagation", "private", "sh", "-c",
                                       "set -e; mount --bind \"$1\" \"$2\"; \"$3\" --child save", "sh", stored,
                                       game.Path(), GameFolder::ChildProgram()},
                                      options);
    REQUIRE_MESSAGE(end.Exited(0), end.err);
    CHECK(end.out == "ok");
    CHECK(game.Read("store/" + GameFile) == NewContents);
    CHECK(game.Read() == OldContents);  // under the mount, untouched
    CHECK(game.Entries() == Names{"store", GameFile});
}

namespace {

// What a fault run starts from: an old file shorter than a monster file (a
// save in place must give its size back too) or longer (it must give its
// tail back), in a folder that takes new files or, for the save in place,
// none. The old file is its owner's alone, so that what a killed save leaves
// behind shows whether the new contents were open to others meanwhile.
void PrepareFaultRun(const GameFolder& game, bool inPlace, const Bytes& old)
{
    game.Plant(old, 0600);
    if (inPlace)
        GameFolder::SetMode(game.Dir(), 0555);
}

using Environment = std::vector<std::pair<std::string, std::string>>;

Environment FaultEnvironment(const std::string& plan)
{
    Environment env{{"LD_PRELOAD", ReachableByChild(FAULT_SHIM)}, {"FAULT_PLAN", plan}};
    // The sanitizers' run-time wants to be first, and is in the program.
    const char* asan = std::getenv("ASAN_OPTIONS");
    env.emplace_back("ASAN_OPTIONS", std::string(asan ? asan : "") + (asan && *asan ? ":" : "")
                                         + "verify_asan_link_order=0");
    return env;
}

// The system calls of a clean save, in order, as the shim counted them.
Names SaveCalls(bool inPlace, const Bytes& old, As saver = As::Unprivileged)
{
    ScratchFolder traceDir;
    ::chmod(traceDir.File().c_str(), 0777);
    const std::string trace = traceDir.File("trace");
    GameFolder game;
    PrepareFaultRun(game, inPlace, old);
    Environment env = FaultEnvironment("count");
    env.emplace_back("FAULT_TRACE", trace);
    const ProgramEnd end = game.Spawn("save", {}, saver, env);
    GameFolder::SetMode(game.Dir(), 0755);
    if (!end.Exited(0) || end.out != "ok")
        return {"clean save failed: " + GameFolder::Outcome(end)};
    if (!std::filesystem::exists(trace))
        return {"no trace"};
    const Bytes calls = ReadBytes(trace);
    return Lines(std::string(calls.begin(), calls.end()));
}

// One fault of a run: where the shim strikes, the error the save should
// report (0: it may succeed), and whether a kill leaves the new records with
// the old tail after them.
struct Fault {
    std::string name;
    std::string plan;
    int error;
    bool tailLeft;
};

} // namespace

TEST_CASE("a fault at every system call of the save leaves the old file or the new one, and says which")
{
    const Bytes shorter = First(OldContents, 10000);
    const Bytes longer = Joined(OldContents, RandomBytes(1000, 3));
    const Names canFillUp{"write", "pwrite", "fallocate", "fsetxattr", "fsync", "close"};
    for (const bool inPlace : {false, true}) {
        for (const Bytes* oldFile : {&shorter, &longer}) {
            const Bytes& old = *oldFile;
            const std::string start =
                std::string(inPlace ? "in place" : "new file") + ", old file of " + std::to_string(old.size()) + " bytes";
            CAPTURE(start);
            const Names calls = SaveCalls(inPlace, old);
            // Too few calls: the clean save could not be counted.
            REQUIRE_MESSAGE(calls.size() >= 5, JoinedText(calls, " "));
            std::vector<Fault> faults;
            for (std::size_t n = 1; n <= calls.size(); ++n) {
                const std::string& name = calls[n - 1];
                const std::string call = start + ", call " + std::to_string(n) + " (" + name + ")";
                const std::string number = std::to_string(n);
                std::vector<int> errors{EIO};
                if (IndexOf(canFillUp, name) >= 0) {
                    errors.push_back(ENOSPC);
                    errors.push_back(EDQUOT);
                }
                for (const int error : errors)
                    faults.push_back({call + " fails with " + std::to_string(error),
                                      "fail:" + number + ":" + std::to_string(error), error, false});
                if (name.ends_with("write"))
                    faults.push_back({call + " is short", "short:" + number, 0, false});
                // A save in place that is killed after writing over a longer
                // file and before cutting it to size leaves the new records
                // with the old tail after them, which a load ignores.
                const bool tailLeft = inPlace && old.size() > FileSize
                                      && std::ptrdiff_t(n) > LastIndexOf(calls, "pwrite") + 1
                                      && std::ptrdiff_t(n) <= LastIndexOf(calls, "ftruncate") + 1;
                faults.push_back({call + ": killed before it", "kill:" + number, 0, tailLeft});
                // A disk gone bad fails the putting back as well.
                if (inPlace)
                    faults.push_back({call + " and every call after it fail",
                                      "failfrom:" + number + ":" + std::to_string(EIO), EIO, false});
            }
            for (const Fault& fault : faults) {
                CAPTURE(fault.name);
                GameFolder game;
                PrepareFaultRun(game, inPlace, old);
                const ProgramEnd end = game.Spawn("save", {}, As::Unprivileged, FaultEnvironment(fault.plan));
                const std::optional<Bytes> after = game.Read();
                REQUIRE(after);
                const std::string failed = EInOutError::MessageFor(fault.error);
                const std::string output = GameFolder::Outcome(end);
                CAPTURE(output);
                if (fault.plan.starts_with("kill")) {
                    CHECK(end.signal == SIGKILL);
                    if (fault.tailLeft) {
                        CHECK(*after == Joined(NewContents, Bytes(old.begin() + std::ptrdiff_t(FileSize), old.end())));
                    } else {
                        CAPTURE(after->size());
                        CHECK((*after == old || *after == NewContents));
                    }
                    for (const std::string& left : game.Entries()) {
                        CAPTURE(left);
                        struct stat status {};
                        REQUIRE(::stat(game.Path(left).c_str(), &status) == 0);
                        // Not open to others.
                        CHECK((status.st_mode & 077) == 0);
                    }
                    // The next save clears up what the killed one left behind.
                    CHECK(game.Child("save") == "ok");
                } else if (fault.plan.starts_with("failfrom") && output != failed && output != "ok") {
                    // Only when the old contents could not be put back may the
                    // file differ, and then the error says so.
                    CHECK(output.starts_with(failed + "; vmobs.dat could not be put back"));
                } else if (output == "ok") {
                    CHECK(*after == NewContents);
                } else {
                    CHECK(output == failed);
                    CAPTURE(after->size());
                    CHECK(*after == old);
                }
                GameFolder::SetMode(game.Dir(), 0755);
                CHECK(game.Entries() == Names{GameFile});
                if (fault.plan.starts_with("kill"))
                    CHECK(game.Read() == NewContents);
            }
        }
    }
}

// Another program's save renames its file over vmobs.dat after this save's
// checks, just before its own rename (the shim does it, between two calls):
// the save sees that the name stands for another file now and refuses,
// leaving that file as it is and nothing beside it.
TEST_CASE("a file put in the name's place after the save's checks is left as it is")
{
    const Names calls = SaveCalls(false, OldContents);
    const std::ptrdiff_t look = LastIndexOf(calls, "fstatat"), rename = LastIndexOf(calls, "renameat");
    REQUIRE_MESSAGE((look > 0 && rename > look && rename - look <= 2), JoinedText(calls, " "));
    GameFolder game;
    PrepareFaultRun(game, false, OldContents);
    const Bytes theirs = RandomBytes(FileSize, 9);
    game.Plant(theirs, 0644, "swap.dat");
    // Just before the last look at the name (call look + 1, counted from 1).
    const ProgramEnd end =
        game.Spawn("save", {}, As::Unprivileged, FaultEnvironment("swap:" + std::to_string(look + 1)));
    CHECK(GameFolder::Outcome(end) == "File access denied");
    CHECK(game.Read() == theirs);
    CHECK(game.Entries() == Names{GameFile});
}

// Root's save gives the temporary file to the old file's owner before the
// rename; killed there, it leaves a file that is no longer root's. Its name
// says root made it, so root's next save removes it.
TEST_CASE("root's leftover, given away before a kill, is removed by root's next save")
{
    if (::geteuid() != 0) {
        MESSAGE("root saves another user's file: runs as root (as in CI)");
        return;
    }
    const Names calls = SaveCalls(false, OldContents, As::Self);
    REQUIRE_MESSAGE((IndexOf(calls, "fchown") >= 0 && IndexOf(calls, "renameat") >= 0), JoinedText(calls, " "));
    GameFolder game;
    PrepareFaultRun(game, false, OldContents);
    const std::string kill = "kill:" + std::to_string(IndexOf(calls, "renameat") + 1);
    CHECK(game.Spawn("save", {}, As::Self, FaultEnvironment(kill)).signal == SIGKILL);
    const Names left = game.Entries();
    REQUIRE(left.size() == 2);
    CAPTURE(left.front());
    CHECK(left.front().starts_with(".vmobs.dat.0-"));
    CHECK(StatusOf(game.Path(left.front())).st_uid == Nobody);
    CHECK(game.Read() == OldContents);

    CHECK(game.Child("save", {}, As::Self) == "ok");
    CHECK(game.Entries() == Names{GameFile});
    CHECK(StatusOf(game.Path()).st_uid == Nobody);
}

namespace {

// One case of the extended attributes: shell commands that give vmobs.dat
// (or its folder) attributes, who saves, a fault plan for the save ("" for
// none), whether the file is then rewritten in place rather than replaced,
// and text that its attributes must show afterwards.
struct AttributeCase {
    const char* name;
    const char* setUp;
    As saver;
    const char* plan;
    bool inPlace;
    const char* shows;
};

const AttributeCase AttributeCases[] = {
    {"ACL entry of another user", "setfacl -m u:1000:rw- vmobs.dat", As::Unprivileged, "", false, "user:1000:rw-"},
    {"ACL with a mask narrower than its entries", "setfacl -m u:1000:rwx,g::rw-,m::r-- vmobs.dat", As::Unprivileged, "",
     false, "user:1000:rwx\t#effective:r--"},
    {"user attribute", "setfattr -n user.origin -v hand-edited vmobs.dat", As::Unprivileged, "", false, "user.origin="},
    {"ACL and user attribute of another user's file saved by root",
     "setfacl -m u:1000:rw- vmobs.dat; setfattr -n user.origin -v hand-edited vmobs.dat", As::Self, "", false,
     "user:1000:rw-"},
    // The new file would take the default ACL, and with the old mode its
    // entries would come into force.
    {"the folder's default ACL not given to a file without an ACL", "setfacl -d -m u:1000:rwx .", As::Unprivileged,
     "", false, "other::r--"},
    {"an attribute that the new file cannot take: saved in place",
     "setfacl -m u:1000:rw- vmobs.dat; setfattr -n user.origin -v hand-edited vmobs.dat", As::Unprivileged,
     "failname:fsetxattr:28", true, "user.origin="},
};

// Sets up and saves vmobs.dat in the working folder, printing its
// attributes, inode and contents' hash before, the save's outcome, and the
// same after, each part closed by "---". Arguments: "tmpfs" to work on a
// tmpfs mounted over the folder (in a private mount namespace), the set-up
// commands, the owner of the folder and file there, and the command of the
// child. Exit status 77: the file system keeps no ACLs or user attributes.
const char* const AttributeScript = R"(set -e
if [ "$1" = tmpfs ]; then
    cp vmobs.dat ../old.dat
    mount -t tmpfs -o mode=0755 scratch-game "$PWD"
    cd "$PWD"
    mv ../old.dat vmobs.dat
    chown "$3" . vmobs.dat
fi
touch .probe
if ! setfacl -m u:1000:r-- .probe 2>/dev/null || ! setfattr -n user.probe -v 1 .probe 2>/dev/null; then
    rm .probe
    exit 77
fi
rm .probe
eval "$2"
dump() {
    getfacl -cpn vmobs.dat
    getfattr -d -m - -e hex vmobs.dat | grep -v '^#' || true
    stat -c %i vmobs.dat
    md5sum <vmobs.dat
    echo ---
}
dump
shift 3
"$@" --child save
echo
echo ---
dump
)";

// The line that the script's md5sum prints for bytes.
std::string Md5Line(const Bytes& bytes)
{
    ProgramOptions options;
    options.input.assign(bytes.begin(), bytes.end());
    const ProgramEnd end = RunProgram({"md5sum"}, options);
    return Lines(end.out).empty() ? "md5sum failed" : Lines(end.out).front();
}

} // namespace

TEST_CASE("ACLs and extended attributes carry over to the saved file")
{
    for (const AttributeCase& c : AttributeCases) {
        CAPTURE(std::string(c.name));
        if (c.saver == As::Self && ::geteuid() != 0) {
            MESSAGE("root saves another user's file: runs as root (as in CI)");
            continue;
        }
        Names child = GameFolder::ChildCommand(c.saver);
        if (*c.plan) {
            Names env{"env"};
            for (const auto& [name, value] : FaultEnvironment(c.plan))
                env.push_back(name + "=" + value);
            child.insert(child.begin(), env.begin(), env.end());
        }
        // On the scratch file system; where that keeps no ACLs or user
        // attributes, on a tmpfs in a private mount namespace.
        Names parts;
        for (const bool tmpfs : {false, true}) {
            if (tmpfs && ::geteuid() != 0)
                break;
            GameFolder game;
            game.Plant(OldContents);
            const std::string owner = std::to_string(Nobody) + ":" + std::to_string(Nobody);
            Names args{"sh", "-c", AttributeScript, "sh", tmpfs ? "tmpfs" : "here", c.setUp, owner};
            args.insert(args.end(), child.begin(), child.end());
            if (tmpfs)
                args.insert(args.begin(), {"unshare", "--mount", "--propagation", "private"});
            ProgramOptions options;
            options.folder = game.Dir();
            const ProgramEnd end = RunProgram(args, options);
            if (end.Exited(77))
                continue;
            REQUIRE_MESSAGE(end.Exited(0), end.err);
            parts = Split(end.out, "---\n");
            break;
        }
        if (parts.empty()) {
            MESSAGE("neither the scratch file system nor a tmpfs here keeps ACLs and user attributes");
            continue;
        }
        REQUIRE(parts.size() == 4);
        CHECK(parts[1] == "ok\n");
        Names before = Lines(parts[0]);
        Names after = Lines(parts[2]);
        REQUIRE(before.size() >= 2);
        REQUIRE(after.size() >= 2);
        CHECK(before.back() == Md5Line(OldContents));
        CHECK(after.back() == Md5Line(NewContents));
        before.pop_back();
        after.pop_back();
        CHECK((after.back() == before.back()) == c.inPlace);  // the inode
        before.pop_back();
        after.pop_back();
        CHECK(after == before);
        CAPTURE(JoinedText(after, "\n"));
        CHECK(JoinedText(after, "\n").find(c.shows) != std::string::npos);
    }
}

// A file of two names is rewritten in place: both names keep one file, with
// the new contents.
TEST_CASE("a file of two hard links is rewritten in place and keeps both")
{
    GameFolder game;
    game.Plant(OldContents, 0640);
    REQUIRE(::link(game.Path().c_str(), game.Path("backup.dat").c_str()) == 0);
    const struct stat before = StatusOf(game.Path());
    CHECK(game.Child("save") == "ok");
    const struct stat after = StatusOf(game.Path());
    CHECK(after.st_ino == before.st_ino);
    CHECK(after.st_nlink == nlink_t(2));
    CHECK(StatusOf(game.Path("backup.dat")).st_ino == before.st_ino);
    CHECK(game.Read() == NewContents);
    CHECK(int(after.st_mode & 07777) == 0640);
    CHECK(game.Entries() == Names{"backup.dat", GameFile});
}

// In a folder that anyone may write, another user has made, in advance, the
// temporary names that a save of this process would once have tried. They
// are not the save's to use or remove, and do not stand in its way.
TEST_CASE("temporary names made in advance by another user neither stop the save nor are taken")
{
    GameFolder game;
    game.Plant(OldContents);
    GameFolder::SetMode(game.Dir(), 01777);
    Names planted;
    for (int n = 0; n < 1000; ++n) {
        const std::string name =
            ".vmobs.dat." + std::to_string(::geteuid()) + "-" + std::to_string(::getpid()) + "-" + std::to_string(n) + ".tmp";
        game.Plant("planted", 0644, name);
        if (::geteuid() == 0)
            GameFolder::SetOwner(game.Path(name), Stranger);
        planted.push_back(name);
    }
    CHECK(ErrorOf([&] { SaveNewContents(game.Path()); }) == "ok");
    CHECK(game.Read() == NewContents);
    CHECK(game.Entries().size() == planted.size() + 1);
    CHECK(game.Read(planted.back()) == Bytes{'p', 'l', 'a', 'n', 't', 'e', 'd'});
}

// A 2 GiB vmobs.dat, mostly a hole, in a folder that takes no new file, saved
// with 64 MiB of address space to spare: only what the new contents
// overwrite is kept aside.
TEST_CASE("a large sparse file is saved in place under a memory limit")
{
    const struct {
        const char* name;
        const char* fileSizeLimit;
        const char* outcome;
    } rows[] = {
        {"saved", "", "ok"},
        {"a write fails part-way: put back, the tail untouched", "16384", "I/O error 27"},
    };
    constexpr std::uintmax_t Large = std::uintmax_t(2) << 30;
    for (const auto& row : rows) {
        CAPTURE(std::string(row.name));
        GameFolder game;
        game.Plant(OldContents);
        {
            std::fstream file(game.Path(), std::ios::in | std::ios::out | std::ios::binary);
            file.seekp(std::streamoff(Large - 4));
            file.write("tail", 4);
            REQUIRE(file.good());
        }
        GameFolder::SetMode(game.Dir(), 0555);
        Names arguments{"memory=64"};
        if (*row.fileSizeLimit)
            arguments.push_back(std::string("fsize=") + row.fileSizeLimit);
        CHECK(game.Child("save", arguments) == row.outcome);
        GameFolder::SetMode(game.Dir(), 0755);

        const std::uintmax_t size = std::filesystem::file_size(game.Path());
        if (std::string(row.outcome) == "ok") {
            REQUIRE(size == NewContents.size());
            CHECK(game.Read() == NewContents);
            continue;
        }
        CHECK(size == Large);
        std::ifstream file(game.Path(), std::ios::binary);
        Bytes head(FileSize);
        file.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size()));
        CHECK(head == OldContents);
        file.seekg(std::streamoff(Large - 4));
        char tail[4] = {};
        file.read(tail, 4);
        CHECK(std::string(tail, 4) == "tail");
        // Nothing was written into the hole.
        CAPTURE(StatusOf(game.Path()).st_blocks);
        CHECK(StatusOf(game.Path()).st_blocks * 512 < 1024 * 1024);
    }
}
#endif

int main(int argc, char** argv)
{
#ifndef _WIN32
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0)
        return RunChild(argv[2], Names(argv + 3, argv + argc));
#endif
    return doctest::Context(argc, argv).run();
}
