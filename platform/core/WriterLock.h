#pragma once
// One writer of a file at a time, between all programs that take this lock:
// the editor's save and vmobs import hold it from their read of the file's
// state to the end of their write, so that neither writes over what the
// other has just written.

#include "platform/core/FileDescriptor.h"

#include <chrono>
#include <string>

class WriterLock {
public:
    static constexpr std::chrono::milliseconds DefaultWait{5000};

    // Takes the lock for fileName, waiting up to wait while another holder
    // has it. Raises EInOutError ("Another program is writing <name>; ...")
    // when it is still held then. The lock is advisory: a program that does
    // not take it is not held back. Where no lock can be had at all (see
    // WriterLock.cpp), the holder goes on without one.
    explicit WriterLock(const std::string& fileName, std::chrono::milliseconds wait = DefaultWait);
    WriterLock(const WriterLock&) = delete;
    WriterLock& operator=(const WriterLock&) = delete;
    // Gives the lock back.
    ~WriterLock();

private:
#ifdef _WIN32
    void* mutex_ = nullptr;  // a HANDLE
#else
    FileDescriptor directory_;
#endif
};
