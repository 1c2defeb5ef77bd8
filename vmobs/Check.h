#pragma once
// What is wrong with a monster file. Errors: a size other than 131 records,
// a length byte above its field's capacity, a number above what the editor
// keeps, a control character (C0 or DEL) in a text. Warnings: negative
// numbers, colour codes that the game does not know, a text ending in a lone
// backtick, an empty name, a text that a spreadsheet would take for a formula,
// and numbers outside the range that the stock set has on the record's level.

#include "vmobs/MonsterSource.h"

#include <string>
#include <vector>

struct CheckFinding {
    bool error = false;
    int record = 0;     // 0: the finding is about the whole file
    std::string field;  // the column's key
    std::string message;
    // The file is not what the editor would save: not 131 records, a
    // length byte above its capacity, a control character in a text. Export
    // and show warn of these.
    bool damage = false;
    bool control = false;  // a control character in a text
};

// Records that the file does not hold in full are not looked at.
std::vector<CheckFinding> CheckMonsters(const MonsterSource& source);

// "record 12, gold: warning: ..."
std::string DescribeFinding(const CheckFinding& finding);
