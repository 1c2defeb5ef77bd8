// vmobs import among other writers, run as a real process in a scratch game
// folder on each system as it is built there (under Wine for Windows): a
// dry run that takes no lock, two imports at once that both land, and one
// that waits for the writer lock that this test holds as the editor's save
// holds it. On Linux also the imports racing in another user's folder (that
// cannot be listed, or takes no new file), a read-only user's locks that
// hold no import back, and a folder swapped for a link meanwhile. As root,
// the other user is an unprivileged one, through setpriv.

#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include "platform/core/WriterLock.h"
#include "tests/core/VmobsGame.h"

#include "tests/core/Doctest.h"

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#ifndef _WIN32
#include "tests/scratch/GameFolder.h"

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

long long MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

std::string Tables(const char* column, int number, int value)
{
    return std::string("number,") + column + "\r\n" + std::to_string(number) + "," + std::to_string(value) + "\r\n";
}

// The stock file with the gold of record 1 and the hit points of record 2
// that the two imports of a round set.
std::string BothLanded(int round)
{
    std::string expected = StockFile();
    PutInt(expected, At(1, GoldAt), 1000 + round);
    PutInt(expected, At(2, HitAt), 2000 + round);
    return expected;
}

#ifndef _WIN32

// The other user's side runs as the unprivileged user when the suite runs
// as root, otherwise as this user (GameFolder.h's As::Unprivileged).
uid_t OtherUser()
{
    return GameFolder::UserOf(As::Unprivileged);
}

// vmobs where the other user can start it, whatever folder the build is in.
std::string ReachableVmobs()
{
    return ReachableByChild(VmobsProgram());
}

// A command run as the other user.
std::vector<std::string> AsOtherUser(std::vector<std::string> command)
{
    return GameFolder::CommandAs(As::Unprivileged, std::move(command));
}

// A game folder that another user can reach ("game" in a scratch folder
// open to all).
class SharedGame {
public:
    SharedGame()
    {
        std::filesystem::permissions(root_.Path(), std::filesystem::perms(0755));
        std::filesystem::create_directory(root_.Path() / "game");
    }
    std::string Dir() const { return root_.File("game"); }
    std::string Root() const { return root_.File(); }
    void Write(const std::string& name, const std::string& bytes, mode_t mode = 0644, uid_t owner = ::geteuid()) const
    {
        const std::string path = Dir() + "/" + name;
        REQUIRE(WriteBytes(path, Bytes(bytes.begin(), bytes.end())));
        REQUIRE(::chmod(path.c_str(), mode) == 0);
        REQUIRE(::chown(path.c_str(), owner, owner) == 0);
    }
    std::string Read(const std::string& name = "vmobs.dat") const { return Text(ReadBytes(Dir() + "/" + name)); }
    std::vector<std::string> Entries() const { return root_.Names("game"); }

private:
    ScratchFolder root_;
};

struct stat StatusOf(const std::string& path)
{
    struct stat status {};
    ::lstat(path.c_str(), &status);
    return status;
}

#endif

} // namespace

// A dry run writes nothing, so it does not wait for the writer lock.
TEST_CASE("a dry run writes nothing, so it does not wait for the writer lock")
{
    Game game;
    REQUIRE(game.Write(StockFile()));
    REQUIRE(game.Write("number,gold\r\n1,77\r\n", "rows.csv"));
    const WriterLock lock(game.Path());
    const auto start = Clock::now();
    const ProgramEnd result = game.Run({"import", "--dry-run", "rows.csv"});
    const long long took = MillisecondsSince(start);
    CHECK_MESSAGE(result.Exited(0), result.err);
    CHECK(result.out == "record 1, gold: 56 -> 77\nvmobs.dat: dry run: 1 field of 1 monster would change; nothing written\n");
    CHECK_MESSAGE(took < 2500, took);
    CHECK(game.Read() == StockFile());
}

// Each import changes a field of its own; without one writer at a time,
// the later write brings back the field that the earlier one changed.
TEST_CASE("two imports at once both land")
{
    Game game;
    constexpr int Rounds = 40;
    int lost = 0;
    for (int round = 1; round <= Rounds; ++round) {
        REQUIRE(game.Write(StockFile()));
        REQUIRE(game.Write(Tables("gold", 1, 1000 + round), "gold.csv"));
        REQUIRE(game.Write(Tables("hit_points", 2, 2000 + round), "hit.csv"));
        Program gold({VmobsProgram(), "import", "gold.csv"}, game.Options());
        Program hit({VmobsProgram(), "import", "hit.csv"}, game.Options());
        for (Program* import : {&gold, &hit}) {
            const ProgramEnd end = import->Wait();
            CHECK_MESSAGE(end.Exited(0), end.err);
        }
        lost += game.Read() == BothLanded(round) ? 0 : 1;
    }
    CHECK(lost == 0);
}

#ifndef _WIN32
// The same in another user's folder: the imports run as a user who may
// write the file and, as the folder's mode says, list or add to the folder
// or not.
TEST_CASE("two imports at once both land in another user's folder, whether it can be listed or take new files")
{
    const struct {
        const char* tag;
        mode_t folderMode;
    } rows[] = {
        {"a folder that cannot be listed but takes new files", 0333},
        {"a folder that can only be entered", 0111},
        {"a folder that takes no new file", 0555},
    };
    for (const auto& row : rows) {
        CAPTURE(row.tag);
        SharedGame game;
        constexpr int Rounds = 20;
        int lost = 0;
        for (int round = 1; round <= Rounds; ++round) {
            REQUIRE(::chmod(game.Dir().c_str(), 0755) == 0);
            game.Write("vmobs.dat", StockFile(), 0644, OtherUser());
            game.Write("gold.csv", Tables("gold", 1, 1000 + round));
            game.Write("hit.csv", Tables("hit_points", 2, 2000 + round));
            REQUIRE(::chmod(game.Dir().c_str(), row.folderMode) == 0);
            ProgramOptions options;
            options.folder = game.Dir();
            Program gold(AsOtherUser({ReachableVmobs(), "import", "gold.csv"}), options);
            Program hit(AsOtherUser({ReachableVmobs(), "import", "hit.csv"}), options);
            for (Program* import : {&gold, &hit}) {
                const ProgramEnd end = import->Wait();
                CHECK_MESSAGE(end.Exited(0), end.err);
                // The lock was had: nothing said.
                CHECK(end.err.empty());
            }
            lost += game.Read() == BothLanded(round) ? 0 : 1;
        }
        REQUIRE(::chmod(game.Dir().c_str(), 0755) == 0);
        CHECK(lost == 0);
        CHECK(game.Entries() == std::vector<std::string>{"gold.csv", "hit.csv", "vmobs.dat"});
    }
}

// A user who may only read the monster file holds every lock it can take
// on the file and its folder (flock of both, a process's and an open file's
// read lock): an import goes on at once, says once that it has no lock, and
// lands.
TEST_CASE("a read-only user's locks hold no import back")
{
    SharedGame game;
    game.Write("vmobs.dat", StockFile(), 0644);
    game.Write("rows.csv", "number,gold\r\n1,77\r\n");
    const char* const hold = R"(
import fcntl, os, struct, time
folder = os.open(".", os.O_RDONLY)
fcntl.flock(folder, fcntl.LOCK_EX)
files = [os.open("vmobs.dat", os.O_RDONLY) for _ in range(3)]
fcntl.flock(files[0], fcntl.LOCK_EX)
fcntl.lockf(files[1], fcntl.LOCK_SH)
F_OFD_SETLK = 37
fcntl.fcntl(files[2], F_OFD_SETLK, struct.pack("hhqqi", fcntl.F_RDLCK, 0, 0, 0, 0))
print("held", flush=True)
time.sleep(300)
)";
    ProgramOptions options;
    options.folder = game.Dir();
    // The system's own Python, whatever PATH finds first.
    Program holder(AsOtherUser({"/usr/bin/python3", "-c", hold}), options);
    REQUIRE(holder.WaitForOutput("held\n", std::chrono::seconds(20)));

    const auto start = Clock::now();
    const ProgramEnd import = RunProgram({VmobsProgram(), "import", "rows.csv"}, options);
    const long long took = MillisecondsSince(start);
    holder.Kill();
    const ProgramEnd held = holder.Wait();
    CHECK(held.out == "held\n");
    CHECK_MESSAGE(import.Exited(0), import.err);
    CHECK(import.err ==
          "vmobs: vmobs.dat: vmobs.dat could not be locked against other writers (a program that may only read it "
          "holds a lock on it); it is saved all the same.\n");
    // Far below the writer lock's wait of 5 s.
    CHECK_MESSAGE(took < 2000, took);
    std::string expected = StockFile();
    PutInt(expected, At(1, GoldAt), 77);
    CHECK(game.Read() == expected);
}

// The owner of the folder above the game folder swaps the game folder for a
// link to another folder, over and over, while imports run into the game
// folder's file by its full name. The read-only file in the other folder,
// which a save never replaces, stays as it was.
TEST_CASE("a folder swapped for a link meanwhile leaves the other folder's file as it was")
{
    SharedGame game;
    const std::string above = game.Root() + "/above", other = game.Root() + "/other";
    REQUIRE(std::filesystem::create_directory(above));
    REQUIRE(std::filesystem::create_directory(other));
    std::filesystem::rename(game.Dir(), above + "/game");
    const Bytes theirs = RandomBytes(FileSize, 5);
    REQUIRE(WriteBytes(other + "/vmobs.dat", theirs));
    REQUIRE(::chmod((other + "/vmobs.dat").c_str(), 0444) == 0);
    const struct stat before = StatusOf(other + "/vmobs.dat");
    const std::string stock = StockFile();
    REQUIRE(WriteBytes(above + "/game/vmobs.dat", Bytes(stock.begin(), stock.end())));
    const std::string rows = "number,gold\r\n1,77\r\n";
    REQUIRE(WriteBytes(game.Root() + "/rows.csv", Bytes(rows.begin(), rows.end())));
    REQUIRE(::chown(above.c_str(), OtherUser(), OtherUser()) == 0);

    // As fast as the system swaps two names: one rename that exchanges the
    // folder and a link to the other folder.
    Program swapper(AsOtherUser({"/usr/bin/python3", "-c", R"(
import ctypes, os, sys
os.chdir(sys.argv[1])
os.symlink("../other", "link")
renameat2 = ctypes.CDLL(None, use_errno=True).renameat2
AT_FDCWD, RENAME_EXCHANGE = -100, 2
while True:
    renameat2(AT_FDCWD, b"game", AT_FDCWD, b"link", RENAME_EXCHANGE)
)",
                                 above}));
    int landed = 0;
    for (int run = 0; run < 300; ++run) {
        const ProgramEnd import = RunProgram(
            {VmobsProgram(), "-f", above + "/game/vmobs.dat", "import", game.Root() + "/rows.csv", "--force"});
        CHECK(!import.timedOut);
        landed += import.Exited(0) ? 1 : 0;
    }
    swapper.Kill();
    swapper.Wait();
    CHECK(ReadBytes(other + "/vmobs.dat") == theirs);
    const struct stat now = StatusOf(other + "/vmobs.dat");
    CHECK(now.st_ino == before.st_ino);
    CHECK((now.st_mode & 07777) == mode_t(0444));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(other))
        names.push_back(entry.path().filename().string());
    CHECK(names == std::vector<std::string>{"vmobs.dat"});
    MESSAGE(landed << " of 300 imports landed in the game folder");
}
#endif

// The lock is held here as the editor's save holds it.
TEST_CASE("an import waits for the writer lock: it lands once the lock is given back, or gives up")
{
#ifdef _WIN32
    // A lock on a Windows file does not tell its holder.
    const std::string holder;
#else
    // The holder, this test program, as the system names it.
    std::ifstream comm("/proc/self/comm");
    std::string command;
    std::getline(comm, command);
    const std::string holder = " (" + command + ", process " + std::to_string(::getpid()) + ")";
#endif
    for (const bool released : {true, false}) {
        CAPTURE(released);
        Game game;
        REQUIRE(game.Write(StockFile()));
        REQUIRE(game.Write("number,gold\r\n1,77\r\n", "rows.csv"));
        auto lock = std::make_unique<WriterLock>(game.Path());
        const auto start = Clock::now();
        Program import({VmobsProgram(), "import", "rows.csv"}, game.Options());
        if (released) {
            // Nothing comes, and its output stays open, for a second: it
            // still runs, waiting (had it ended, the wait would end at once).
            CHECK(!import.WaitForOutput("\n", std::chrono::seconds(1)));
            CHECK(MillisecondsSince(start) >= 900);
            lock.reset();
        }
        const ProgramEnd end = import.Wait();
        std::string expected = StockFile();
        if (released) {
            CHECK_MESSAGE(end.Exited(0), end.err);
            PutInt(expected, At(1, GoldAt), 77);
        } else {
            CHECK(end.Exited(2));
            CHECK(end.err == "vmobs: vmobs.dat: Another program" + holder +
                                 " is writing vmobs.dat; nothing was saved. Try again when it has finished.\n");
            CHECK(MillisecondsSince(start) >= 4500);
        }
        CHECK(game.Read() == expected);
        CHECK(game.Entries() == std::vector<std::string>{"rows.csv", "vmobs.dat"});
    }
}
