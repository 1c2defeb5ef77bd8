/*
 * Lays out the column table that the rest of vmobs goes by, and reads and stores a record's text
 * fields through it. The text functions reach the field by column.field, which keeps its default,
 * the name, in the number, level columns, so callers must pass a text column.
 */
#include "vmobs/Columns.h"

#include <algorithm>

namespace {

// Being constexpr, it lets Table be built at compile time from the record's field list.
constexpr TableColumn FieldColumn(MonsterField field)
{
    const MonsterFieldInfo& info = FieldInfo(field);
    return {info.key, info.caption, info.IsText() ? ColumnKind::Text : ColumnKind::Stat, field, info.member,
            info.capacity};
}

constexpr std::array<TableColumn, ColumnCount> Table{{
    {"number", "Number", ColumnKind::Number},
    {"level", "Level", ColumnKind::Level},
    FieldColumn(MonsterField::Name),
    FieldColumn(MonsterField::HitPoints),
    FieldColumn(MonsterField::ExpPoints),
    FieldColumn(MonsterField::Weapon),
    FieldColumn(MonsterField::Strength),
    FieldColumn(MonsterField::Gold),
    FieldColumn(MonsterField::Death),
}};

char Lower(char c)
{
    // Folds A to Z alone, independent of the locale.
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool SameKey(std::string_view a, std::string_view b)
{
    // Given both ends, std::equal also compares the lengths, so "gold" does not match "gol".
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) { return Lower(x) == Lower(y); });
}

} // namespace

const std::array<TableColumn, ColumnCount>& Columns()
{
    return Table;
}

const TableColumn* ColumnOfKey(std::string_view key)
{
    for (const TableColumn& column : Table)
        if (SameKey(column.key, key))
            return &column;
    return nullptr;
}

std::string TextOf(const TMonster& monster, const TableColumn& column)
{
    const ConstTextSlotRef slot = TextSlot(monster, column.field);
    // The length byte may claim more than the slot holds: a byte of 200 over 20 characters gives
    // 20, and the read stays inside the slot.
    return std::string(slot.chars.data(), std::min<std::size_t>(slot.length, slot.chars.size()));
}

int LengthByteOf(const TMonster& monster, const TableColumn& column)
{
    return TextSlot(monster, column.field).length;
}

void AssignText(TMonster& monster, const TableColumn& column, std::string_view bytes)
{
    const TextSlotRef slot = TextSlot(monster, column.field);
    // Longer input is cut without notice, so a caller that must refuse it has to test the length
    // beforehand.
    const std::size_t n = std::min(bytes.size(), slot.chars.size());
    slot.length = std::uint8_t(n);
    bytes.copy(slot.chars.data(), n);
}

std::string SlotOf(const TMonster& monster, const TableColumn& column)
{
    const ConstTextSlotRef slot = TextSlot(monster, column.field);
    return char(slot.length) + std::string(slot.chars.data(), slot.chars.size());
}
