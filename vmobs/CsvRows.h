#pragma once
// Import rows from CSV: a header row of column keys, then one row a monster.

#include "vmobs/ImportRow.h"

#include <string_view>

TImportRows ReadCsvRows(std::string_view input);
