/*
 * Finds how much of a Windows path is its root by looking at the characters alone, without asking
 * the system, and draws the random digits that go into names.
 */
#include "platform/core/StateFolder.h"

#include <cctype>
#include <random>

namespace {

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

}  // namespace

std::size_t WindowsRootLength(const std::string& path)
{
    const auto drive = [&](std::size_t at) {
        return path.size() >= at + 3 && std::isalpha(static_cast<unsigned char>(path[at])) && path[at + 1] == ':'
               && IsSeparator(path[at + 2]);
    };
    // The end of "server\share\" from at: both parts there and not empty.
    const auto share = [&](std::size_t at) -> std::size_t {
        // For "\\srv\pub\x" and at 2, server is 5 and end is 9, so the root is 10 characters long;
        // without the last separator the whole path is root.
        const std::size_t server = path.find_first_of("\\/", at);
        if (server == at || server == std::string::npos)
            return 0;
        const std::size_t end = path.find_first_of("\\/", server + 1);
        if (end == server + 1 || server + 1 == path.size())
            return 0;
        return end == std::string::npos ? path.size() : end + 1;
    };
    if (path.size() >= 4 && IsSeparator(path[0]) && IsSeparator(path[1]) && (path[2] == '?' || path[2] == '.')
        && IsSeparator(path[3])) {
        if (drive(4))
            return 7;
        if (path.compare(4, 4, "UNC\\") == 0 || path.compare(4, 4, "UNC/") == 0)
            return share(8);
        // Any other name after the prefix counts as not absolute.
        return 0;
    }
    if (drive(0))
        return 3;
    if (path.size() > 2 && IsSeparator(path[0]) && IsSeparator(path[1]))
        return share(2);
    return 0;
}

std::string RandomDigits()
{
    static std::mt19937_64 generator{std::random_device{}()};
    // The number is not padded, so small ones give fewer digits.
    return std::to_string(generator() % 1000000000u);
}
