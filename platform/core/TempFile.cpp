#include "platform/core/TempFile.h"

#include "platform/core/Errors.h"

#include <cerrno>

// How a free name is found, on both systems; the names themselves and how a
// file is opened, committed and swept away are each system's own
// (posix/TempFile.cpp, win32/TempFile.cpp).

void TempFile::Create(mode_t mode)
{
    static unsigned serial = 0;
    constexpr int Attempts = 100;
    for (int attempt = 1;; ++attempt) {
        const std::string name = CandidateName(target_, serial++);
        try {
            file_ = OpenNew(name, mode);
            path_ = name;
            return;
        } catch (const EInOutError& e) {
            if (e.ErrorCode() != EEXIST || attempt == Attempts)
                throw;
        }
    }
}
