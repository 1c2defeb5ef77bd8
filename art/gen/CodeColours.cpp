/*
 * Finds a code's colour by scanning a small constant table; '0' comes after '9' there, so the
 * character is a key to compare and not an index.
 */
#include "art/gen/CodeColours.h"

#include <array>

namespace {

struct Entry {
    char code;
    int red, green, blue;
};

constexpr std::array<Entry, 15> table{{
    {'1', 0, 0, 128},     {'2', 0, 128, 0},     {'3', 0, 128, 128},   {'4', 128, 0, 0},
    {'5', 128, 0, 128},   {'6', 128, 128, 0},   {'7', 192, 192, 192}, {'8', 128, 128, 128},
    {'9', 0, 0, 255},     {'0', 0, 255, 0},     {'!', 0, 255, 255},   {'@', 255, 0, 0},
    {'#', 255, 0, 255},   {'$', 255, 255, 0},   {'%', 255, 255, 255},
}};

}  // namespace

QColor CodeColours::Of(char code)
{
    for (const Entry& e : table)
        if (e.code == code)
            return QColor(e.red, e.green, e.blue);
    // Black is in none of the entries, so it marks a character without a colour unambiguously.
    return QColor(Qt::black);
}
