#pragma once
// The seven fields of a monster record, in record order (the order in which
// the monster file lays them down), with the key and caption under which they
// are known outside the file. The one place that lists them: the file layout
// walks them through ForEachField, vmobs' columns name them by MonsterField.

#include "roster/Monster.h"

#include <array>
#include <cstdint>
#include <exception>
#include <span>
#include <string_view>

enum class MonsterField { Name, Strength, Gold, Weapon, ExpPoints, HitPoints, Death };

struct MonsterFieldInfo {
    MonsterField field;
    std::string_view key;      // "hit_points"
    std::string_view caption;  // "Hit Points", as the editor's window says
    int capacity;              // text fields: the capacity; numbers: 0
    std::int32_t TMonster::*member;  // number fields: the member; texts: nullptr
    constexpr bool IsText() const { return capacity > 0; }
};

inline constexpr std::array<MonsterFieldInfo, 7> MonsterFields{{
    {MonsterField::Name, "name", "Name", 60, nullptr},
    {MonsterField::Strength, "strength", "Strength", 0, &TMonster::Strength},
    {MonsterField::Gold, "gold", "Gold", 0, &TMonster::Gold},
    {MonsterField::Weapon, "weapon", "Weapon", 60, nullptr},
    {MonsterField::ExpPoints, "experience", "Experience", 0, &TMonster::ExpPoints},
    {MonsterField::HitPoints, "hit_points", "Hit Points", 0, &TMonster::HitPoints},
    {MonsterField::Death, "death", "Death String", 100, nullptr},
}};

constexpr const MonsterFieldInfo& FieldInfo(MonsterField field)
{
    return MonsterFields[std::size_t(field)];
}

// A text field of a record: its length byte and its character slot.
template <class Byte, class Char>
struct TextSlotOf {
    Byte& length;
    std::span<Char> chars;
};
using TextSlotRef = TextSlotOf<std::uint8_t, char>;
using ConstTextSlotRef = TextSlotOf<const std::uint8_t, const char>;

namespace monsterfields_detail {
template <class Monster, class Slot>
Slot TextSlot(Monster& monster, MonsterField field)
{
    switch (field) {
    case MonsterField::Name:
        return {monster.Name.length, monster.Name.chars};
    case MonsterField::Weapon:
        return {monster.Weapon.length, monster.Weapon.chars};
    case MonsterField::Death:
        return {monster.Death.length, monster.Death.chars};
    default:
        // A number has no text slot: a caller that asks is wrong, and must
        // not get another field's text instead.
        std::terminate();
    }
}
} // namespace monsterfields_detail

// For the three text fields only.
inline TextSlotRef TextSlot(TMonster& monster, MonsterField field)
{
    return monsterfields_detail::TextSlot<TMonster, TextSlotRef>(monster, field);
}
inline ConstTextSlotRef TextSlot(const TMonster& monster, MonsterField field)
{
    return monsterfields_detail::TextSlot<const TMonster, ConstTextSlotRef>(monster, field);
}

// Calls visit(field, member) for the seven fields of a record in record order.
template <class Record, class Visit>
void ForEachField(Record& monster, Visit&& visit)
{
    visit(MonsterField::Name, monster.Name);
    visit(MonsterField::Strength, monster.Strength);
    visit(MonsterField::Gold, monster.Gold);
    visit(MonsterField::Weapon, monster.Weapon);
    visit(MonsterField::ExpPoints, monster.ExpPoints);
    visit(MonsterField::HitPoints, monster.HitPoints);
    visit(MonsterField::Death, monster.Death);
}
