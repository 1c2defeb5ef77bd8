#include "vmobs/Columns.h"

namespace {

constexpr std::array<TColumn, ColumnCount> Table{{
    {"number", "Number", ColumnKind::Number},
    {"level", "Level", ColumnKind::Level},
    {"name", "Name", ColumnKind::Text, nullptr, 60},
    {"hit_points", "Hit Points", ColumnKind::Stat, &TMonster::HitPoints},
    {"experience", "Experience", ColumnKind::Stat, &TMonster::ExpPoints},
    {"weapon", "Weapon", ColumnKind::Text, nullptr, 60},
    {"strength", "Strength", ColumnKind::Stat, &TMonster::Strength},
    {"gold", "Gold", ColumnKind::Stat, &TMonster::Gold},
    {"death", "Death String", ColumnKind::Text, nullptr, 100},
}};

// Calls use with the short string that a text column stands for.
template <class Monster, class Use>
decltype(auto) WithSlot(Monster& monster, const TColumn& column, Use&& use)
{
    if (column.Key == "name")
        return use(monster.Name);
    if (column.Key == "weapon")
        return use(monster.Weapon);
    return use(monster.Death);
}

} // namespace

const std::array<TColumn, ColumnCount>& Columns()
{
    return Table;
}

const TColumn* ColumnOfKey(std::string_view key)
{
    for (const TColumn& column : Table)
        if (column.Key == key)
            return &column;
    return nullptr;
}

std::string TextOf(const TMonster& monster, const TColumn& column)
{
    return WithSlot(monster, column, [](const auto& slot) { return slot.Text(); });
}

int LengthByteOf(const TMonster& monster, const TColumn& column)
{
    return WithSlot(monster, column, [](const auto& slot) { return int(slot.length); });
}

void AssignText(TMonster& monster, const TColumn& column, std::string_view bytes)
{
    WithSlot(monster, column, [bytes](auto& slot) { slot.Assign(bytes); });
}

std::string SlotOf(const TMonster& monster, const TColumn& column)
{
    return WithSlot(monster, column, [](const auto& slot) {
        return char(slot.length) + std::string(slot.chars.data(), slot.chars.size());
    });
}
