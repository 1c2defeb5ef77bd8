#pragma once
// The odd things that can stand under the monster file's name (FIFOs,
// devices, links, other users' files, leftovers of killed saves), set up
// once for both sides that meet them: the existence test at start-up
// (tst_core_monsterfile) and the safe write at save (tst_core_filecore).
// The old and new contents of a file are the same on both systems; the odd
// targets are POSIX systems' alone.

#include "tests/scratch/ScratchFolder.h"

#include <cstddef>
#include <string>

// The size of a whole monster file, which the contents below have.
inline constexpr std::size_t GameFileSize = 31309;
// Two whole monster files of random bytes: what a file held before a save,
// and what the save writes.
inline const Bytes OldContents = RandomBytes(GameFileSize, 1);
inline const Bytes NewContents = RandomBytes(GameFileSize, 2);

inline Bytes Joined(Bytes first, const Bytes& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

inline Bytes Joined(const Bytes& first, const std::string& second)
{
    return Joined(first, Bytes(second.begin(), second.end()));
}

#ifndef _WIN32
#include "tests/scratch/GameFolder.h"
#include "tests/scratch/Program.h"

#include "tests/core/Doctest.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

// lstat(2) of path; a mode of 0 when there is nothing.
inline struct stat StatusOf(const std::string& path)
{
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0)
        status.st_mode = 0;
    return status;
}

// A process id that no process has any more.
inline std::string DeadProcess()
{
    Program gone({"true"});
    const long process = gone.Id();
    gone.Wait();
    return std::to_string(process);
}

// Names beside the monster file that a save by the unprivileged user removes
// (true): its temporary files from dead processes; and names it keeps
// (false): its own of a process that runs (init), others of another pattern,
// and, as root, one of another user and one that names the saver but is
// another user's file (the last two).
inline std::vector<std::string> StaleNames(bool removed)
{
    static const std::string dead = DeadProcess();
    const std::string temp = ".vmobs.dat.";
    const std::string saver = std::to_string(GameFolder::UserOf(As::Unprivileged));
    if (removed)
        return {temp + saver + "-" + dead + "-0.tmp", temp + saver + "-" + dead + "-17.tmp"};
    std::vector<std::string> kept{temp + saver + "-1-0.tmp",
                                  temp + saver + "-" + dead + "-0.tmp.keep",
                                  temp + saver + "-" + dead + ".tmp",
                                  temp + dead + "-0.tmp",
                                  temp + "-" + saver + "-" + dead + "-0.tmp",
                                  temp + "old",
                                  "other." + saver + "-" + dead + "-0.tmp"};
    if (::geteuid() == 0) {
        kept.push_back(temp + std::to_string(Stranger) + "-" + dead + "-0.tmp");
        kept.push_back(temp + saver + "-" + dead + "-1.tmp");
    }
    return kept;
}

// One odd target: what is set up in the game folder, who looks at it and
// saves, what the monster file's existence test and the safe write say, and
// what must hold after the save.
struct OddTarget {
    const char* name;
    bool needsRoot;
    As saver;
    void (*setUp)(const GameFolder&);
    const char* exists;
    const char* saved;
    void (*check)(const GameFolder&);
};

inline const OddTarget OddTargets[] = {
    {"FIFO: not opened, not replaced", false, As::Unprivileged,
     [](const GameFolder& game) { REQUIRE(::mkfifo(game.Path().c_str(), 0666) == 0); },
     "false", "File access denied",
     [](const GameFolder& game) {
         CHECK(S_ISFIFO(StatusOf(game.Path()).st_mode));
         CHECK(game.Entries() == std::vector<std::string>{GameFile});
     }},
    {"read-only file saved by root", true, As::Self,
     [](const GameFolder& game) { game.Plant(OldContents, 0444); },
     "true", "File access denied",
     [](const GameFolder& game) {
         CHECK(game.Read() == OldContents);
         CHECK((StatusOf(game.Path()).st_mode & 07777) == 0444);
     }},
    {"unreadable file: not found, yet there", false, As::Unprivileged,
     [](const GameFolder& game) { game.Plant(OldContents, 0200); },
     "false", "ok",
     [](const GameFolder& game) {
         CHECK((StatusOf(game.Path()).st_mode & 07777) == 0200);
         GameFolder::SetMode(game.Path(), 0600);
         CHECK(game.Read() == NewContents);
     }},
    {"another user's 0666 file keeps its owner", true, As::Unprivileged,
     [](const GameFolder& game) {
         game.Plant(OldContents, 0666);
         GameFolder::SetOwner(game.Path(), Stranger);
         // A second name tells a save in place from a new file.
         REQUIRE(::link(game.Path().c_str(), game.Path("inode").c_str()) == 0);
     },
     "true", "ok",
     [](const GameFolder& game) {
         const struct stat after = StatusOf(game.Path());
         CHECK(after.st_uid == Stranger);
         CHECK(after.st_gid == gid_t(Stranger));
         CHECK((after.st_mode & 07777) == 0666);
         CHECK(game.Read("inode") == NewContents);
         CHECK(game.Entries() == std::vector<std::string>{"inode", GameFile});
     }},
    {"hard link kept by the save in place", false, As::Unprivileged,
     [](const GameFolder& game) {
         game.Plant(Joined(OldContents, "tail"), 0640);
         REQUIRE(::link(game.Path().c_str(), game.Path("other.dat").c_str()) == 0);
         GameFolder::SetMode(game.Dir(), 0555);
     },
     "true", "ok",
     [](const GameFolder& game) {
         GameFolder::SetMode(game.Dir(), 0755);
         CHECK(StatusOf(game.Path()).st_ino == StatusOf(game.Path("other.dat")).st_ino);
         CHECK(StatusOf(game.Path()).st_nlink == nlink_t(2));
         CHECK((StatusOf(game.Path()).st_mode & 07777) == 0640);
         CHECK(game.Read("other.dat") == NewContents);
     }},
    {"stale temporary files of dead saves removed, nothing else", false, As::Unprivileged,
     [](const GameFolder& game) {
         game.Plant(OldContents);
         for (const bool removed : {true, false})
             for (const std::string& name : StaleNames(removed))
                 game.Plant("x", 0644, name);
         if (::geteuid() == 0) {
             const std::vector<std::string> kept = StaleNames(false);
             for (auto name = kept.end() - 2; name != kept.end(); ++name)
                 GameFolder::SetOwner(game.Path(*name), Stranger);
         }
     },
     "true", "ok",
     [](const GameFolder& game) {
         std::vector<std::string> expected = StaleNames(false);
         expected.push_back(GameFile);
         std::sort(expected.begin(), expected.end());
         CHECK(game.Entries() == expected);
         CHECK(game.Read() == NewContents);
     }},
    {"link planted by another user in a sticky shared folder refused", true, As::Self,
     [](const GameFolder& game) {
         game.Plant(OldContents, 0644, "victim.dat");
         GameFolder::SetOwner(game.Path("victim.dat"), 0);
         REQUIRE(::symlink("victim.dat", game.Path().c_str()) == 0);
         GameFolder::SetOwner(game.Path(), Stranger);
         GameFolder::SetMode(game.Dir(), 01777);
     },
     "true", "File access denied",
     [](const GameFolder& game) {
         CHECK(game.Read("victim.dat") == OldContents);
         CHECK(game.Entries() == std::vector<std::string>{"victim.dat", GameFile});
     }},
    {"link of the folder's owner in a sticky shared folder followed", true, As::Self,
     [](const GameFolder& game) {
         game.Plant(OldContents, 0644, "real.dat");
         REQUIRE(::symlink("real.dat", game.Path().c_str()) == 0);
         GameFolder::SetOwner(game.Path(), Nobody);
         GameFolder::SetMode(game.Dir(), 01777);
     },
     "true", "ok", [](const GameFolder& game) { CHECK(game.Read("real.dat") == NewContents); }},
    {"another user's link in a folder that is not sticky followed", true, As::Self,
     [](const GameFolder& game) {
         game.Plant(OldContents, 0644, "real.dat");
         REQUIRE(::symlink("real.dat", game.Path().c_str()) == 0);
         GameFolder::SetOwner(game.Path(), Stranger);
         GameFolder::SetMode(game.Dir(), 0777);
     },
     "true", "ok", [](const GameFolder& game) { CHECK(game.Read("real.dat") == NewContents); }},
};

// Meets each odd target in a game folder of its own, set up: look(target,
// game). Those that set up other users' files are passed over, and said so,
// unless the suite runs as root.
template <class Look>
void ForEachOddTarget(Look look)
{
    for (const OddTarget& target : OddTargets) {
        CAPTURE(std::string(target.name));
        if (target.needsRoot && ::geteuid() != 0) {
            MESSAGE("sets up files of other users: runs as root (as in CI)");
            continue;
        }
        GameFolder game;
        target.setUp(game);
        look(target, game);
    }
}

// A device node that the game file can be a link to, with its numbers.
struct OddDevice {
    const char* name;
    const char* node;
    const char* numbers;
};

inline const OddDevice OddDevices[] = {
    {"link to a zero device", "zero", "1 5"},
    {"link to a full device", "full", "1 7"},
};

// Runs the child with each of ops in turn while the game file is a link to
// the device node, which a tmpfs over a scratch "dev" folder holds, in a
// mount namespace of its own: the node lives and dies with it, and the
// machine's devices are never near. Returns what each op printed, then the
// node's kind ("character special file"); after it, the folder is empty
// again (root only).
inline std::vector<std::string> OutputsBesideDevice(const GameFolder& game, const OddDevice& device,
                                                    const std::vector<std::string>& ops)
{
    std::filesystem::create_directory(game.Path("dev"));
    const std::string dev = game.Path("dev");
    REQUIRE(::symlink((dev + "/" + device.node).c_str(), game.Path().c_str()) == 0);
    std::string script = "set -e; mount -t tmpfs -o mode=0755 scratch-dev \"$1\"; mknod \"$1/$2\" c $3;";
    for (const std::string& op : ops)
        script += " \"$4\" --child " + op + "; echo;";
    script += " stat -c %F \"$1/$2\"";
    ProgramOptions options;
    options.folder = game.Dir();
    const ProgramEnd end = RunProgram({"unshare", "--mount", "--propagation", "private", "sh", "-c", script, "sh", dev,
                                       device.node, device.numbers, GameFolder::ChildProgram()},
                                      options);
    if (!end.Exited(0))
        return {"failed: " + end.err};
    std::vector<std::string> lines;
    std::string::size_type from = 0;
    for (std::string::size_type at; (at = end.out.find('\n', from)) != std::string::npos; from = at + 1)
        lines.push_back(end.out.substr(from, at - from));
    lines.push_back(end.out.substr(from));
    return lines;
}
#endif
