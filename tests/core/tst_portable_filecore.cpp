// The file core as both systems build it: the operator's error texts with the
// system's own numbers, the safe save (a new file, a replaced one, nothing
// left beside it, a read-only file refused and kept), the status of a path,
// and the writer lock between two holders, also across a save.

#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include "platform/core/Errors.h"
#include "platform/core/FileDescriptor.h"
#include "platform/core/SafeWrite.h"
#include "platform/core/WriterLock.h"
#include "tests/scratch/ScratchFolder.h"

#include <doctest/doctest.h>

#ifdef _WIN32
#include "platform/core/Win32Path.h"

#include <windows.h>
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <span>
#include <string>
#include <thread>

namespace {

void Save(const std::string& path, const Bytes& bytes)
{
    WriteFileSafely(path, std::span(bytes));
}

std::string SaveError(const std::string& path, const Bytes& bytes)
{
    try {
        Save(path, bytes);
    } catch (const EInOutError& e) {
        return e.what();
    }
    return "saved";
}

std::string OpenError(const std::string& path, int flags)
{
    try {
        FileDescriptor::Open(path, flags);
    } catch (const EInOutError& e) {
        return e.what();
    }
    return "opened";
}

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

TEST_CASE("opening what is not there says File not found")
{
    ScratchFolder dir;
    CHECK(OpenError(dir.File("missing.dat"), O_RDONLY) == "File not found");
    CHECK(OpenError(dir.File("no-folder/missing.dat"), O_RDONLY) == "File not found");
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
    CHECK(dir.Names() == std::vector<std::string>{"vmobs.dat"});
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
    CHECK(dir.Names() == std::vector<std::string>{"vmobs.dat"});
}

TEST_CASE("a read-only file is refused with File access denied and kept")
{
    ScratchFolder dir;
    const std::string target = dir.File("vmobs.dat");
    const Bytes old = RandomBytes(31309, 4);
    WriteBytes(target, old);
    MakeReadOnly(target);
    CHECK(SaveError(target, RandomBytes(31309, 5)) == "File access denied");
    CHECK(ReadBytes(target) == old);
    CHECK(dir.Names() == std::vector<std::string>{"vmobs.dat"});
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
    CHECK(dir.Names() == std::vector<std::string>{"vmobs.dat"});
}
#endif

TEST_CASE("a folder under the file's name is refused and stays")
{
    ScratchFolder dir;
    std::filesystem::create_directory(dir.Path() / "vmobs.dat");
    CHECK(SaveError(dir.File("vmobs.dat"), RandomBytes(31309, 6)) != "saved");
    CHECK(std::filesystem::is_directory(dir.Path() / "vmobs.dat"));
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

TEST_CASE("a second writer waits, then gives up with the operator's words")
{
    ScratchFolder dir;
    const std::string target = dir.File("vmobs.dat");
    const WriterLock first(target);
    // Another holder: a thread of its own, as the lock is held per thread on
    // one system and per open file on the other.
    auto second = std::async(std::launch::async, [&] {
        const auto start = std::chrono::steady_clock::now();
        try {
            const WriterLock lock(target, std::chrono::milliseconds(300));
            return std::string("taken");
        } catch (const EInOutError& e) {
            CHECK(std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(250));
            return std::string(e.what());
        }
    });
#ifdef _WIN32
    // A lock on a Windows file does not tell its holder.
    const std::string holder;
#else
    // The holder, this process, as the system names it.
    std::ifstream comm("/proc/self/comm");
    std::string command;
    std::getline(comm, command);
    const std::string holder = " (" + command + ", process " + std::to_string(::getpid()) + ")";
#endif
    CHECK(second.get()
          == "Another program" + holder + " is writing vmobs.dat; nothing was saved. Try again when it has finished.");
}

TEST_CASE("the writer lock is free again once given back, also for another name of the file")
{
    ScratchFolder dir;
    const std::string target = dir.File("vmobs.dat");
    { const WriterLock first(target); }
    auto second = std::async(std::launch::async, [&] {
        const WriterLock lock(dir.File("./vmobs.dat"), std::chrono::milliseconds(0));
        return true;
    });
    CHECK(second.get());
}

// The holder saves, as vmobs import does under the lock; a taker that was
// waiting meanwhile has the lock of the file that the name now stands for,
// and keeps the next one out.
TEST_CASE("a save under the writer lock lands, and a waiting taker then holds the saved file's lock")
{
    ScratchFolder dir;
    const std::string target = dir.File("vmobs.dat");
    WriteBytes(target, RandomBytes(31309, 4));
    auto holder = std::make_unique<WriterLock>(target);
    auto waiter = std::async(std::launch::async, [&] { return std::make_unique<WriterLock>(target); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const Bytes saved = RandomBytes(31309, 5);
    Save(target, saved);
    CHECK(holder->Unlocked().empty());
    holder.reset();
    const std::unique_ptr<WriterLock> taken = waiter.get();
    CHECK(ReadBytes(target) == saved);
    CHECK(dir.Names() == std::vector<std::string>{"vmobs.dat"});
    auto third = std::async(std::launch::async, [&] {
        try {
            const WriterLock lock(target, std::chrono::milliseconds(0));
            return std::string("taken");
        } catch (const EInOutError&) {
            return std::string("busy");
        }
    });
    CHECK(third.get() == "busy");
}
