// Prints the stock monster set, one row per line: the seven fields separated
// by tabs, the texts in hexadecimal. The end-to-end tests build the file
// image that the editor must write from this, by the file format alone.

#include "roster/StockMonsters.h"

#include <cstdio>
#include <string_view>

namespace {

void PrintText(std::string_view text)
{
    for (unsigned char c : text)
        std::printf("%02x", c);
}

} // namespace

int main()
{
    for (const StockMonster& row : StockMonsters()) {
        PrintText(row.Name);
        std::printf("\t%d\t%d\t", row.Strength, row.Gold);
        PrintText(row.Weapon);
        std::printf("\t%d\t%d\t", row.ExpPoints, row.HitPoints);
        PrintText(row.Death);
        std::printf("\n");
    }
    return 0;
}
