#pragma once
// How the roster lies in the monster file: 131 records of 239 bytes, record 1
// first, the seven fields of each record packed in record order, numbers
// signed 32-bit little-endian, text slots with their slack bytes.

#include "roster/Monster.h"

#include <array>
#include <cstddef>
#include <span>

inline constexpr std::size_t RecordSize = 239;
inline constexpr std::size_t MonsterFileSize = RecordSize * MonsterCount;

// The bytes of a whole monster file.
using TMonsterImage = std::array<unsigned char, MonsterFileSize>;

// Fills the roster field by field from the bytes of a file, as far as the bytes
// go: a field cut by their end receives the bytes present and keeps the rest
// of what it held, the fields after it keep all of it. Bytes past
// MonsterFileSize are ignored.
void DecodeRoster(TMonsterRoster& monsters, std::span<const unsigned char> bytes);

// The file image of the roster, slack bytes and length bytes as they stand.
void EncodeRoster(const TMonsterRoster& monsters, std::span<unsigned char, MonsterFileSize> image);
TMonsterImage RosterImage(const TMonsterRoster& monsters);
