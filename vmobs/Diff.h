#pragma once
// The differences between two monster files, one line each: a field whose
// value differs gives both values, texts quoted with their colour codes as they
// stand; a text that is the same but stored differently (another length byte
// above the capacity, other slack bytes after it) and a different file size
// are named as such, since they make the files differ byte for byte.

#include "vmobs/MonsterSource.h"

#include <string>
#include <vector>

std::vector<std::string> DiffMonsters(const MonsterSource& a, const MonsterSource& b);
