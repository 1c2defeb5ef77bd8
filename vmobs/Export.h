#pragma once
// The monster set as text: CSV (RFC 4180, a header row, CRLF line ends) or
// JSON (an array of one object per monster, one monster a line), both UTF-8.
// Texts are converted from Windows-1252 with their colour codes as they stand.

#include "roster/Monster.h"

#include <string>
#include <string_view>

enum class TableFormat { Csv, Json };

std::string ExportRoster(const TMonsterRoster& monsters, TableFormat format);

// One CSV field, quoted when it holds a comma, a quote or a line break.
std::string CsvField(std::string_view utf8);
