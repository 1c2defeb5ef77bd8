#pragma once
// One writer of a file at a time, between all programs that take this lock:
// the editor's save and vmobs import hold it from their read of the file's
// state to the end of their write, so that neither writes over what the
// other has just written. Only a user who may write the file can take it
// (see WriterLock.cpp).

#include "platform/core/FileDescriptor.h"

#include <chrono>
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
    static std::string UnlockedNote(const std::string& fileName, const std::string& reason);
#ifdef _WIN32
    // The named lock of a file that is not there yet.
    void LockByName(const std::string& fileName, std::chrono::milliseconds wait);

    void* file_ = nullptr;   // a HANDLE of the file, open for writing
    void* mutex_ = nullptr;  // a HANDLE: the lock while there is no file
#else
    // False when the file has been made meanwhile.
    bool LockDirectory(const std::string& fileName, const std::string& resolved,
                       std::chrono::steady_clock::time_point deadline);

    FileDescriptor held_;  // the file, or its directory while there is none
#endif
    std::string unlocked_;
};
