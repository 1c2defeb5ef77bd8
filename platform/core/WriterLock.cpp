#include "platform/core/WriterLock.h"

#include "platform/core/Errors.h"

#include <cerrno>

// What the lock says, on both systems; how it is taken and given back is
// each system's own (posix/WriterLock.cpp, win32/WriterLock.cpp).

std::string WriterLock::UnlockedNote(const std::string& fileName, const std::string& reason)
{
    return NameOf(fileName) + " could not be locked against other writers (" + reason
           + "); it is saved all the same.";
}

void WriterLock::RaiseBusy(const std::string& fileName, const std::string& holder)
{
    const std::string who = holder.empty() ? std::string() : " (" + holder + ")";
    throw EInOutError::Worded(EWOULDBLOCK, "Another program" + who + " is writing " + NameOf(fileName)
                                               + "; nothing was saved. Try again when it has finished.");
}
