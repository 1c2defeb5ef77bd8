// Holds the writer lock of a monster file, as vmobs import does while it
// writes, for as long as standard input stays open:
//
//     e2e_hold_writer_lock FILE
//
// Prints "held" once the lock is taken. The lock is taken through the
// programs' own WriterLock, whatever it locks.

#include "platform/core/Errors.h"
#include "platform/core/WriterLock.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: e2e_hold_writer_lock FILE\n", stderr);
        return 2;
    }
    try {
        const WriterLock lock(argv[1]);
        std::puts("held");
        std::fflush(stdout);
        while (std::getchar() != EOF) {
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "e2e_hold_writer_lock: %s\n", error.what());
        return 1;
    }
    return 0;
}
