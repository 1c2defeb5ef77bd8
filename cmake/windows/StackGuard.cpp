// The stack protector's guard value and its failure handlers, compiled into
// every Windows target (cmake/Windows.cmake) in place of those of GCC's
// libssp, whose set-up takes the value from advapi32's CryptGenRandom and so
// would add advapi32 to the imports of every program, vmobs.exe too. The
// value is mixed, as the start-up code of Microsoft's own compiler does it,
// from what differs between starts: the time, the performance counter, the
// process and thread, and where the stack and this program lie (both moved
// by address space randomisation). It is set before the C++ constructors
// and main run, by the C run-time's own table of initialisers.
#include <windows.h>

#include <cstdint>

extern "C" {

std::uintptr_t __stack_chk_guard = std::uintptr_t(0x2B992DDFA232ull);

namespace {

[[noreturn]] void BufferOverrun(const char* what)
{
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (error && error != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(error, what, DWORD(lstrlenA(what)), &written, nullptr);
    }
    // STATUS_STACK_BUFFER_OVERRUN, as Windows reports a failed stack check.
    TerminateProcess(GetCurrentProcess(), 0xC0000409);
    for (;;)
        Sleep(INFINITE);
}

} // namespace

[[noreturn]] void __stack_chk_fail()
{
    BufferOverrun("*** stack smashing detected ***: terminated\r\n");
}

[[noreturn]] void __stack_chk_fail_local()
{
    __stack_chk_fail();
}

[[noreturn]] void __chk_fail()
{
    BufferOverrun("*** buffer overflow detected ***: terminated\r\n");
}

} // extern "C"

namespace {

__attribute__((no_stack_protector)) void SetStackGuard()
{
    FILETIME time{};
    GetSystemTimeAsFileTime(&time);
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    std::uint64_t value = (std::uint64_t(time.dwHighDateTime) << 32 | time.dwLowDateTime)
        ^ std::uint64_t(counter.QuadPart) << 7 ^ std::uint64_t(GetCurrentProcessId()) << 21
        ^ std::uint64_t(GetCurrentThreadId()) << 37 ^ std::uint64_t(GetTickCount())
        ^ std::uint64_t(reinterpret_cast<std::uintptr_t>(&time))
        ^ std::uint64_t(reinterpret_cast<std::uintptr_t>(&SetStackGuard)) << 13;
    // A spread of the bits over the whole word (splitmix64's finaliser).
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    value ^= value >> 31;
    if constexpr (sizeof(std::uintptr_t) == 4)
        value ^= value >> 32;
    __stack_chk_guard = std::uintptr_t(value);
}

// Run by the C run-time before the C++ constructors (".CRT$XC*" is its
// table of initialisers, sorted by name; "XCAA" comes first after its own).
__attribute__((section(".CRT$XCAA"), used)) void (*const StackGuardSetUp)() = SetStackGuard;

} // namespace
