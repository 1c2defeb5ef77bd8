#pragma once
// One writer of a file at a time, between all programs that take this lock:
// the editor's save and vmobs import hold it from their read of the file's
// state to the end of their write, so that neither writes over what the
// other has just written. Only a user who may write the file can take it
// (see posix/WriterLock.cpp and win32/WriterLock.cpp).

#include <chrono>
#include <memory>
#include <string>

class WriterLock {
public:
    static constexpr std::chrono::milliseconds DefaultWait{5000};

    // Takes the lock for fileName, waiting up to wait while another holder
    // has it. Raises EInOutError ("Another program (<command>, process <n>)
    // is writing <name>; ...", the holder named when this user can see it)
    // when it is still held then. The lock is advisory: a program that does
    // not take it is not held back. Where no lock can be had at all, the
    // holder goes on without one, and Unlocked() says why.
    explicit WriterLock(const std::string& fileName, std::chrono::milliseconds wait = DefaultWait);
    WriterLock(const WriterLock&) = delete;
    WriterLock& operator=(const WriterLock&) = delete;
    // Gives the lock back.
    ~WriterLock();

    // Empty when the lock is held, or when none is needed (the file cannot
    // be written at all, and the save refuses it); otherwise a sentence for
    // the user: "vmobs.dat could not be locked against other writers
    // (<why>); it is saved all the same."
    const std::string& Unlocked() const noexcept { return unlocked_; }

private:
    // What holds the lock, each system's own (posix/WriterLock.cpp,
    // win32/WriterLock.cpp): the file or its folder, or a named lock while
    // there is no file.
    struct Held;

    // The lock's words, the same on both systems (WriterLock.cpp).
    static std::string UnlockedNote(const std::string& fileName, const std::string& reason);
    // Raises the busy error; holder names the program that holds the lock
    // ("<command>, process <n>"), empty when it cannot be told.
    [[noreturn]] static void RaiseBusy(const std::string& fileName, const std::string& holder);
    // The name of the file without its folder, by the system's own rule.
    static std::string NameOf(const std::string& fileName);

    std::unique_ptr<Held> held_;
    std::string unlocked_;
};
