#pragma once
// Import rows from CSV: a header row of column keys, then one row a monster.

#include "vmobs/ImportRow.h"

#include <string_view>

struct CsvOptions {
    char separator = 0;    // the one between fields, or 0 for the one that the header line uses
    bool quoting = true;   // false: a tab file, without CSV quoting
    bool raw = false;      // cells as they are: a leading ' is part of the text
};

// input: UTF-8 (a byte order mark at its start is skipped). Unless raw, one
// ' at the start of a cell is taken away (the spreadsheet escape of export).
void ReadCsvRows(std::string_view input, const CsvOptions& options, RowConsumer& consumer);
ImportRows ReadCsvRows(std::string_view input, char separator = 0);
