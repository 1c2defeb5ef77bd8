/*
 * Hands bytes to the descriptor until none remain, resuming after partial writes.
 */
#include "vmobs/Output.h"

#include <cerrno>

#include <unistd.h>

void WriteStandardOutput(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        // A zero return sets no errno, so ENOSPC is reported.
        if (n <= 0)
            throw EOutputError(n < 0 ? errno : ENOSPC);
        bytes.remove_prefix(std::size_t(n));
    }
}
