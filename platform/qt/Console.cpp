#include "platform/Console.h"

#include <cstdio>

// A program started from the desktop has its streams too (the session's log,
// or nothing): what it says goes there.
bool SayOnConsole(ConsoleStream stream, const std::string& text, WithoutConsole)
{
    std::FILE* to = stream == ConsoleStream::Output ? stdout : stderr;
    return std::fputs(text.c_str(), to) >= 0 && std::fflush(to) == 0;
}
