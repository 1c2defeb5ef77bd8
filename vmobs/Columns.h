#pragma once
// The nine columns in which vmobs lays a monster out, in their order: the
// record number, its level, and the seven fields of the record. The same keys
// name the CSV columns, the JSON object keys and the fields in every message.
// The fields themselves, their keys and captions come from the record's own
// field list (roster/MonsterFields.h).

#include "roster/MonsterFields.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

enum class ColumnKind {
    Number,  // the record number, 1..131
    Level,   // the level of the record; exported, ignored on import
    Stat,    // a signed 32-bit field of the record
    Text,    // a short-string field of the record
};

struct TableColumn {
    std::string_view key;      // "hit_points"
    std::string_view caption;  // "Hit Points", as the editor's window says
    ColumnKind kind;
    // Stat and Text columns: the field of the record.
    MonsterField field = MonsterField::Name;
    // Stat columns: the member of the record.
    std::int32_t TMonster::*member = nullptr;
    // Text columns: the capacity of the field.
    int capacity = 0;
};

inline constexpr std::size_t ColumnCount = 9;
const std::array<TableColumn, ColumnCount>& Columns();

// The column with this key, whatever the case of its letters, or nullptr.
const TableColumn* ColumnOfKey(std::string_view key);

// A text column's field of a record as the editor shows it: never longer than
// the capacity, whatever the length byte says. Bytes of Windows-1252.
std::string TextOf(const TMonster& monster, const TableColumn& column);
// The length byte of a text column's field, as the file holds it.
int LengthByteOf(const TMonster& monster, const TableColumn& column);
// Stores bytes (at most the capacity) into a text column's field as the editor
// does: the new length and characters, the slack after them as it was.
void AssignText(TMonster& monster, const TableColumn& column, std::string_view bytes);
// The length byte and every character of the slot, slack included.
std::string SlotOf(const TMonster& monster, const TableColumn& column);
