// The Windows build's stack protector at work: this program says whether
// the guard value was set at start (it is no longer the one built in), then
// writes past the end of an array on its stack; the check before the
// function returns must end the program with the failure's message.
#include <cstdint>
#include <cstdio>

extern "C" std::uintptr_t __stack_chk_guard;

namespace {

volatile std::size_t length = 64;

__attribute__((noinline)) int Overrun()
{
    char buffer[8];
    for (std::size_t i = 0; i < length; ++i)
        buffer[i] = char(i);
    return buffer[3];
}

} // namespace

int main()
{
    // On standard error, where the failure's message follows it.
    std::fprintf(stderr, "guard %s\n", __stack_chk_guard == std::uintptr_t(0x2B992DDFA232ull) ? "as built" : "set at start");
    std::fflush(stderr);
    const int result = Overrun();
    std::fprintf(stderr, "returned %d: no stack protector\n", result);
    return 0;
}
