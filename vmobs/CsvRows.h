#pragma once
// Import rows from CSV: a header row of column keys, then one row a monster.

#include "vmobs/ImportRow.h"

#include <string_view>

// input: UTF-8 (a byte order mark at its start is skipped). separator: the
// one between fields, or 0 for the one that the header line uses.
ImportRows ReadCsvRows(std::string_view input, char separator = 0);
