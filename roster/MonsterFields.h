#pragma once
// The seven fields of a monster record, in record order (the order in which
// the monster file lays them down), with the key and caption under which they
// are known outside the file. The one place that lists them: the file layout
// walks them through ForEachField, vmobs' columns name them by TField.

#include "roster/Monster.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

enum class TField { Name, Strength, Gold, Weapon, ExpPoints, HitPoints, Death };

struct TFieldInfo {
    TField Field;
    std::string_view Key;      // "hit_points"
    std::string_view Caption;  // "Hit Points", as the editor's window says
    int Capacity;              // text fields: the capacity; numbers: 0
    std::int32_t TMonster::*Stat;  // number fields: the member; texts: nullptr
    constexpr bool IsText() const { return Capacity > 0; }
};

inline constexpr std::array<TFieldInfo, 7> MonsterFields{{
    {TField::Name, "name", "Name", 60, nullptr},
    {TField::Strength, "strength", "Strength", 0, &TMonster::Strength},
    {TField::Gold, "gold", "Gold", 0, &TMonster::Gold},
    {TField::Weapon, "weapon", "Weapon", 60, nullptr},
    {TField::ExpPoints, "experience", "Experience", 0, &TMonster::ExpPoints},
    {TField::HitPoints, "hit_points", "Hit Points", 0, &TMonster::HitPoints},
    {TField::Death, "death", "Death String", 100, nullptr},
}};

constexpr const TFieldInfo& FieldInfo(TField field)
{
    return MonsterFields[std::size_t(field)];
}

// A text field of a record: its length byte and its character slot.
template <class Byte, class Char>
struct TTextSlotOf {
    Byte& Length;
    std::span<Char> Chars;
};
using TTextSlot = TTextSlotOf<std::uint8_t, char>;
using TConstTextSlot = TTextSlotOf<const std::uint8_t, const char>;

namespace monsterfields_detail {
template <class Monster, class Slot>
Slot TextSlot(Monster& monster, TField field)
{
    switch (field) {
    case TField::Name:
        return {monster.Name.length, monster.Name.chars};
    case TField::Weapon:
        return {monster.Weapon.length, monster.Weapon.chars};
    default:
        return {monster.Death.length, monster.Death.chars};
    }
}
} // namespace monsterfields_detail

// For the three text fields only.
inline TTextSlot TextSlot(TMonster& monster, TField field)
{
    return monsterfields_detail::TextSlot<TMonster, TTextSlot>(monster, field);
}
inline TConstTextSlot TextSlot(const TMonster& monster, TField field)
{
    return monsterfields_detail::TextSlot<const TMonster, TConstTextSlot>(monster, field);
}

// Calls visit(field, member) for the seven fields of a record in record order.
template <class Record, class Visit>
void ForEachField(Record& monster, Visit&& visit)
{
    visit(TField::Name, monster.Name);
    visit(TField::Strength, monster.Strength);
    visit(TField::Gold, monster.Gold);
    visit(TField::Weapon, monster.Weapon);
    visit(TField::ExpPoints, monster.ExpPoints);
    visit(TField::HitPoints, monster.HitPoints);
    visit(TField::Death, monster.Death);
}
