#pragma once
// One monster of the game, and the roster of all 131 of them.

#include <array>
#include <cassert>
#include <cstdint>
#include <string>
#include <string_view>

constexpr int MonsterCount = 131;
constexpr int MonstersPerLevel = 11;
// The largest value that a numeric field keeps.
constexpr std::int32_t MaxStat = 2147483646;

// A length-prefixed text of single-byte characters with a fixed capacity.
// The characters after the length are slack: they are carried along as they
// stand and are never cleared.
template <int Capacity>
struct ShortString {
    std::uint8_t length = 0;
    std::array<char, Capacity> chars{};

    // The text, never longer than the capacity even when the length byte
    // read from a file says more.
    std::string Text() const { return std::string(chars.data(), length < Capacity ? length : Capacity); }
    bool Empty() const { return length == 0; }
    // Writes the length and the first Capacity characters of text only.
    void Assign(std::string_view text)
    {
        const auto n = text.size() < std::size_t(Capacity) ? text.size() : std::size_t(Capacity);
        length = std::uint8_t(n);
        text.copy(chars.data(), n);
    }
};

struct TMonster {
    ShortString<60> Name;
    std::int32_t Strength = 0;
    std::int32_t Gold = 0;
    ShortString<60> Weapon;
    std::int32_t ExpPoints = 0;
    std::int32_t HitPoints = 0;
    ShortString<100> Death;
};

// The 131 records, numbered 1 to 131; any other number is a fault of the
// program, which debug builds stop at.
class TMonsterRoster {
public:
    TMonster& operator[](int number)
    {
        assert(number >= 1 && number <= MonsterCount);
        return records_[std::size_t(number - 1)];
    }
    const TMonster& operator[](int number) const
    {
        assert(number >= 1 && number <= MonsterCount);
        return records_[std::size_t(number - 1)];
    }

private:
    std::array<TMonster, MonsterCount> records_{};
};

// The game level of record number (1..131): levels of eleven records, the
// twelfth holding the last ten.
constexpr int LevelOf(int number)
{
    return number % MonstersPerLevel == 0 ? number / MonstersPerLevel : number / MonstersPerLevel + 1;
}

// The records that Previous and Next go to from number: the roster wraps
// around, from the first record to the last and from the last to the first.
constexpr int PreviousRecord(int number)
{
    return number - 1 < 1 ? MonsterCount : number - 1;
}
constexpr int NextRecord(int number)
{
    return number + 1 > MonsterCount ? 1 : number + 1;
}
