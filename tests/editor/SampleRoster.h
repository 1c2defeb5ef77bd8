#pragma once
// Rosters for the editor tests: every record told apart by its texts and
// numbers, some texts coloured, some slack left behind shorter texts.

#include "roster/Monster.h"
#include "roster/StockMonsters.h"

#include <string>

inline std::string SampleName(int number) { return "Beast `4" + std::to_string(number) + "`2 of the pit"; }
inline std::string SamplePlainName(int number) { return "Beast " + std::to_string(number) + " of the pit"; }

// The game's stock set, as the editor starts without a monster file.
inline TMonsterRoster StockRoster()
{
    TMonsterRoster roster;
    for (int n = 1; n <= MonsterCount; ++n)
        LoadDefaultMonster(n, roster);
    return roster;
}

inline TMonsterRoster SampleRoster()
{
    TMonsterRoster roster;
    for (int n = 1; n <= MonsterCount; ++n) {
        TMonster& m = roster[n];
        m.Name.Assign("a long name that leaves slack behind it when shortened");
        m.Name.Assign(SampleName(n));
        m.Weapon.Assign("`9Claw " + std::to_string(n));
        m.Death.Assign("Monster " + std::to_string(n) + " falls`!!");
        m.HitPoints = 100 + n;
        m.ExpPoints = 200 + n;
        m.Strength = -n;  // negative values survive loading and showing
        m.Gold = 2147483000 + n;
    }
    return roster;
}

inline bool SameMonster(const TMonster& a, const TMonster& b)
{
    return a.Name.length == b.Name.length && a.Name.chars == b.Name.chars && a.Strength == b.Strength &&
           a.Gold == b.Gold && a.Weapon.length == b.Weapon.length && a.Weapon.chars == b.Weapon.chars &&
           a.ExpPoints == b.ExpPoints && a.HitPoints == b.HitPoints && a.Death.length == b.Death.length &&
           a.Death.chars == b.Death.chars;
}

inline bool SameRoster(const TMonsterRoster& a, const TMonsterRoster& b)
{
    for (int n = 1; n <= MonsterCount; ++n)
        if (!SameMonster(a[n], b[n]))
            return false;
    return true;
}
