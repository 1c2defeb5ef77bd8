#pragma once
// The game's stock monster set, built into the program: one row for each
// record number, the weakest vermin on level 1 up to the ancient horrors of
// level 12. A restore copies one row into the roster; the whole set is
// restored, or made afresh, only through the functions here.

#include "roster/Monster.h"

#include <array>
#include <cstdint>
#include <string_view>

struct StockMonster {
    std::string_view Name;
    std::int32_t Strength;
    std::int32_t Gold;
    std::string_view Weapon;
    std::int32_t ExpPoints;
    std::int32_t HitPoints;
    std::string_view Death;
};

// Row n - 1 is the stock row of record n.
const std::array<StockMonster, MonsterCount>& StockMonsters();

// Overwrites record number with its stock row: the length and characters of
// each text (the slack after the stock text stays as it was) and the four
// numbers, nothing else. A number outside 1..MonsterCount does nothing.
void LoadDefaultMonster(int number, TMonsterRoster& monsters);

// Restores every record in turn, 1 to MonsterCount, as LoadDefaultMonster does.
void LoadAllDefaultMonsters(TMonsterRoster& monsters);

// The stock set in a fresh roster: every slack byte zero.
TMonsterRoster StockRoster();
