// The writer lock of a file, on both systems: a second taker waits its time
// and then fails with the operator's words (naming the holder where the
// system tells it), two names of one file share one lock, a folder's files
// have locks of their own, a file that a save renamed over meanwhile is
// free (one that it rewrote in place, as Windows does, still locked), a taker
// that waited meanwhile takes the saved file's lock, and a lock
// given back while a taker waits is taken. On POSIX systems also a link
// from another folder, and a folder that takes no new file or cannot be
// listed, where a child of this program ("--child take <file>"), run as an
// unprivileged user through setpriv when the suite runs as root, is kept
// out until the lock is given back. Every other taker runs in a thread of
// its own: the lock is held per open file on one system, and the named lock
// of a file not there yet per thread on the other.

#define DOCTEST_CONFIG_IMPLEMENT
#include "platform/core/Errors.h"
#include "platform/core/FileDescriptor.h"
#include "platform/core/SafeWrite.h"
#include "platform/core/WriterLock.h"
#include "tests/scratch/ScratchFolder.h"

#include "tests/core/Doctest.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <iostream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include "tests/scratch/GameFolder.h"

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

#ifdef _WIN32
// A wait on Windows may end up to a tick of its clock early.
constexpr std::chrono::milliseconds Slack{20};
#else
constexpr std::chrono::milliseconds Slack{0};
#endif

// The operator's words when another holds the lock; the holder is named
// where the system tells it and this user can see it.
std::string BusyText(const std::string& holder = {})
{
    return "Another program" + (holder.empty() ? std::string() : " (" + holder + ")")
           + " is writing vmobs.dat; nothing was saved. Try again when it has finished.";
}

// The words when this process holds the lock.
std::string BusyHere()
{
#ifdef _WIN32
    // A lock on a Windows file does not tell its holder.
    return BusyText();
#else
    std::ifstream comm("/proc/self/comm");
    std::string command;
    std::getline(comm, command);
    return BusyText(command + ", process " + std::to_string(::getpid()));
#endif
}

// "ok" when the lock was taken within wait (and is then held in lock),
// else the error's text.
std::string Take(const std::string& fileName, std::chrono::milliseconds wait, std::unique_ptr<WriterLock>& lock)
{
    try {
        lock = std::make_unique<WriterLock>(fileName, wait);
        return "ok";
    } catch (const EInOutError& e) {
        return e.what();
    }
}

// The same by another taker, a thread of its own: the outcome, and how long
// it took.
struct Taken {
    std::string outcome;
    Clock::duration took;
    std::unique_ptr<WriterLock> lock;
};
Taken TakeElsewhere(const std::string& fileName, std::chrono::milliseconds wait)
{
    return std::async(std::launch::async, [&] {
               Taken taken;
               const auto start = Clock::now();
               taken.outcome = Take(fileName, wait, taken.lock);
               taken.took = Clock::now() - start;
               return taken;
           })
        .get();
}

void Plant(const std::string& path, const std::string& text = "monsters")
{
    REQUIRE(WriteBytes(path, Bytes(text.begin(), text.end())));
}

} // namespace

TEST_CASE("a second taker waits its time, then gives up with the operator's words, and two names of one file share one lock")
{
    const struct {
        const char* what;
        const char* first;
        const char* second;
        bool shared;  // both names take one lock
    } cases[] = {
        {"one name", "game/vmobs.dat", "game/vmobs.dat", true},
        {"another spelling of its path", "game/vmobs.dat", "game/./vmobs.dat", true},
#ifndef _WIN32
        {"a link from another folder", "game/vmobs.dat", "other/vmobs.dat", true},
#endif
        {"no file yet: its folder", "game/new/vmobs.dat", "game/new/vmobs.dat", true},
        {"files of two folders", "game/vmobs.dat", "game/new/vmobs.dat", false},
        // Saved between the two takers: see below.
        {"the file saved meanwhile", "game/vmobs.dat", "game/vmobs.dat", false},
    };
    for (const auto& c : cases) {
        CAPTURE(std::string(c.what));
        ScratchFolder dir;
        std::filesystem::create_directories(dir.Path() / "game" / "new");
        std::filesystem::create_directories(dir.Path() / "other");
        Plant(dir.File("game/vmobs.dat"));
#ifndef _WIN32
        std::filesystem::create_symlink("../game/vmobs.dat", dir.Path() / "other" / "vmobs.dat");
#endif
        std::unique_ptr<WriterLock> holder;
        REQUIRE(Take(dir.File(c.first), 0ms, holder) == "ok");
        bool shared = c.shared;
        const bool saved = std::string(c.what).find("meanwhile") != std::string::npos;
        if (saved) {
            FileStatus before, after;
            REQUIRE(StatusOfPath(dir.File("game/vmobs.dat"), before));
            const std::string text = "new monsters";
            WriteFileSafely(dir.File("game/vmobs.dat"),
                            std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
            REQUIRE(StatusOfPath(dir.File("game/vmobs.dat"), after));
            // A save that renames a new file over the old one leaves the
            // holder's lock with the old file, and the rename was its last
            // write: the new one is free. One that rewrites the file in place
            // leaves it locked. POSIX systems rename; Windows renames nothing
            // over a file that is open (the holder's), under Wine at least,
            // and the save goes in place.
            const bool renamed = before.st_dev != after.st_dev || before.st_ino != after.st_ino;
#ifndef _WIN32
            CHECK(renamed);
#else
            MESSAGE(std::string(renamed ? "the save renamed a new file over the locked one"
                                        : "the save rewrote the locked file in place"));
#endif
            shared = !renamed;
        }
        // A lock that is free is had without waiting at all; a held one is
        // waited for as long as asked.
        const Taken second = TakeElsewhere(dir.File(c.second), shared ? 300ms : 0ms);
        if (!shared) {
            CHECK(second.outcome == "ok");
            continue;
        }
        CHECK(second.outcome == BusyHere());
        CHECK(second.took >= 300ms - Slack);
        holder.reset();
        CHECK(TakeElsewhere(dir.File(c.second), 0ms).outcome == "ok");
        // Nothing is left beside the file.
        CHECK(dir.Names("game") == std::vector<std::string>{"new", "vmobs.dat"});
        if (saved)
            CHECK(ReadBytes(dir.File("game/vmobs.dat")) == Bytes{'n', 'e', 'w', ' ', 'm', 'o', 'n', 's', 't', 'e', 'r', 's'});
        CHECK(dir.Names("game/new").empty());
    }
}

// The holder saves, as vmobs import does under the lock; a taker that was
// waiting meanwhile has, once the holder gives the old file's lock back, the
// lock of the file that the name now stands for, and keeps the next one out.
TEST_CASE("a save under the writer lock lands, and a taker that waited then holds the saved file's lock")
{
    ScratchFolder dir;
    const std::string file = dir.File("vmobs.dat");
    Plant(file);
    auto holder = std::make_unique<WriterLock>(file);
    auto waiter = std::async(std::launch::async, [&] {
        std::unique_ptr<WriterLock> lock;
        const std::string outcome = Take(file, 5000ms, lock);
        return std::make_pair(outcome, std::move(lock));
    });
    std::this_thread::sleep_for(100ms);
    const Bytes saved = RandomBytes(31309, 5);
    WriteFileSafely(file, std::span(saved));
    CHECK(holder->Unlocked().empty());
    std::this_thread::sleep_for(100ms);
    holder.reset();
    auto [waited, taken] = waiter.get();
    CHECK(waited == "ok");
    CHECK(ReadBytes(file) == saved);
    CHECK(dir.Names() == std::vector<std::string>{"vmobs.dat"});
    CHECK(TakeElsewhere(file, 0ms).outcome == BusyHere());
    taken.reset();
    CHECK(TakeElsewhere(file, 0ms).outcome == "ok");
}

TEST_CASE("a lock given back while a taker waits is taken")
{
    for (const bool planted : {false, true}) {
        CAPTURE(planted);
        ScratchFolder dir;
        const std::string file = dir.File("vmobs.dat");
        if (planted)
            Plant(file);
        // The holder takes the lock and, a while later, gives it back, in a
        // thread of its own.
        std::promise<void> held;
        Clock::time_point givingBack;
        std::thread giveBack([&] {
            const WriterLock lock(file);
            held.set_value();
            std::this_thread::sleep_for(200ms);
            givingBack = Clock::now();
        });
        held.get_future().wait();
        std::unique_ptr<WriterLock> taker;
        const std::string outcome = Take(file, 5000ms, taker);
        const auto taken = Clock::now();
        giveBack.join();
        CHECK(outcome == "ok");
        // Had only once given back, and then at once, not at the wait's end.
        CHECK(taken >= givingBack);
        CHECK(taken - givingBack < 2000ms);
    }
}

#ifndef _WIN32
// The folder is read-only or cannot be listed for the taker, an unprivileged
// user in a process of its own; the lock held here keeps it out until given
// back, and nothing is made beside the file.
TEST_CASE("the lock works in a folder that takes no new file or cannot be listed, against another user's process")
{
    const struct {
        const char* what;
        mode_t mode;
    } cases[] = {
        {"a read-only folder", 0555},
        {"a folder that cannot be listed but takes new files", 0333},
        {"a folder that can only be entered", 0111},
    };
    for (const auto& c : cases) {
        CAPTURE(std::string(c.what));
        ScratchFolder dir;
        const uid_t taker = GameFolder::UserOf(As::Unprivileged);
        const std::string game = dir.File("game");
        std::filesystem::create_directory(game);
        const std::string file = dir.File("game/vmobs.dat");
        Plant(file);
        REQUIRE(::chown(file.c_str(), taker, taker) == 0);
        REQUIRE(::chmod(dir.File().c_str(), 0755) == 0);
        REQUIRE(::chmod(game.c_str(), c.mode) == 0);
        const auto child = [&] {
            ProgramOptions options;
            options.folder = "/";
            const ProgramEnd end = RunChild({"take", file}, As::Unprivileged, options);
            return end.Exited(0) ? end.out : "child failed: " + end.err;
        };
        auto holder = std::make_unique<WriterLock>(file);
        // Another user's process cannot see which process holds the lock.
        CHECK(child() == (taker != ::geteuid() ? BusyText() : BusyHere()));
        holder.reset();
        CHECK(child() == "ok");
        REQUIRE(::chmod(game.c_str(), 0755) == 0);
        CHECK(dir.Names("game") == std::vector<std::string>{"vmobs.dat"});
    }
}
#endif

// A child: "--child take <file>" takes the lock of file with a wait of
// 300 ms and prints the outcome. Anything else goes to doctest.
int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0 && std::strcmp(argv[2], "take") == 0) {
        std::unique_ptr<WriterLock> lock;
        std::cout << Take(argv[3], 300ms, lock);
        return 0;
    }
    doctest::Context context(argc, argv);
    return context.run();
}
