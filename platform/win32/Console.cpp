// A program of the window subsystem has no console: Windows gives it standard
// streams only when they are redirected (a file, a pipe) or handed on by
// whoever started it. Where neither holds, the console of the program that
// started it (a command prompt) is borrowed for the text; started from
// Explorer or a shortcut, there is none, and the text shows in a box.
//
// The text goes out through the system, not the C runtime (which has set up
// no stream for a console found only now): to a file or a pipe as bytes with
// Windows' line ends, as a text-mode stream writes them, and to a console as
// its characters.
#include "platform/Console.h"

#include "platform/Dialogs.h"
#include "platform/ProgramTitle.h"
#include "platform/win32/ControlPeer.h"
#include "platform/win32/FormPeer.h"

#include <cerrno>

namespace {

enum class Sink { None, File, Console };

struct Stream {
    Sink sink = Sink::None;
    HANDLE handle = nullptr;
};

DWORD TypeOf(HANDLE handle)
{
    return handle && handle != INVALID_HANDLE_VALUE ? GetFileType(handle) : FILE_TYPE_UNKNOWN;
}

// Where the stream goes: a file or a pipe stays as it is (a redirection);
// otherwise a console, the program's own or the one it was started from; a
// device handed on (the NUL device, a terminal under Wine) when there is
// none; else nowhere.
Stream Find(DWORD which, HANDLE console)
{
    HANDLE handle = GetStdHandle(which);
    const DWORD type = TypeOf(handle);
    if (type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE)
        return {Sink::File, handle};
    if (console != INVALID_HANDLE_VALUE)
        return {Sink::Console, console};
    if (type == FILE_TYPE_CHAR) {
        DWORD mode = 0;
        return {GetConsoleMode(handle, &mode) ? Sink::Console : Sink::File, handle};
    }
    return {};
}

struct Streams {
    Stream output;
    Stream error;
};

const Streams& ConsoleStreams()
{
    static const Streams found = [] {
        const DWORD outputType = TypeOf(GetStdHandle(STD_OUTPUT_HANDLE));
        const DWORD errorType = TypeOf(GetStdHandle(STD_ERROR_HANDLE));
        const auto redirected = [](DWORD type) { return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE; };
        HANDLE console = INVALID_HANDLE_VALUE;
        // A program that has a console already (Wine gives a window program
        // that of the program starting it) cannot attach to one: it writes
        // to its own.
        if ((!redirected(outputType) || !redirected(errorType))
            && (AttachConsole(ATTACH_PARENT_PROCESS) || GetLastError() == ERROR_ACCESS_DENIED))
            console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
        return Streams{Find(STD_OUTPUT_HANDLE, console), Find(STD_ERROR_HANDLE, console)};
    }();
    return found;
}

bool WriteAll(HANDLE handle, const void* data, DWORD size, bool console)
{
    const auto* at = static_cast<const char*>(data);
    while (size > 0) {
        DWORD written = 0;
        const bool ok = console ? WriteConsoleW(handle, at, size / sizeof(wchar_t), &written, nullptr) != FALSE
                                : WriteFile(handle, at, size, &written, nullptr) != FALSE;
        if (console)
            written *= sizeof(wchar_t);
        if (!ok || written == 0) {
            errno = EIO;
            return false;
        }
        at += written;
        size -= written;
    }
    return true;
}

} // namespace

bool SayOnConsole(ConsoleStream stream, const std::string& text, WithoutConsole otherwise)
{
    const bool output = stream == ConsoleStream::Output;
    const Stream& to = output ? ConsoleStreams().output : ConsoleStreams().error;
    if (to.sink == Sink::Console) {
        const std::wstring wide = WideOfBytes(text);
        return WriteAll(to.handle, wide.data(), DWORD(wide.size() * sizeof(wchar_t)), true);
    }
    if (to.sink == Sink::File) {
        std::string lines;
        for (char c : text) {
            if (c == '\n')
                lines += '\r';
            lines += c;
        }
        return WriteAll(to.handle, lines.data(), DWORD(lines.size()), false);
    }
    if (otherwise == WithoutConsole::Drop)
        return true;
    std::string shown = text;
    while (!shown.empty() && shown.back() == '\n')
        shown.pop_back();
    // The box's caption names the program already.
    if (const std::string named = ProgramTitle() + ": "; shown.starts_with(named))
        shown.erase(0, named.size());
    if (!output)
        MessageBeep();
    ShowProgramMessage(shown, !output);
    return true;
}
