#pragma once
// The monster set as text: CSV (RFC 4180, a header row, CRLF line ends) or
// JSON (an array of one object per monster, one monster a line), both UTF-8.
// Texts are converted from Windows-1252 with their colour codes as they stand.

#include "roster/Monster.h"

#include <string>
#include <string_view>

enum class TableFormat { Csv, Json };

// raw: CSV texts as they are, without the spreadsheet escape.
std::string ExportRoster(const TMonsterRoster& monsters, TableFormat format, bool raw = false);

// The spreadsheet escape of CSV texts. A spreadsheet takes a cell that begins
// with = + - @ (or a tab or CR before them) for a formula, and runs it. Such a
// text is written with a ' before it, which spreadsheets read as "this cell is
// text" and keep; so is a text that itself begins with ', so that import can
// take one leading ' away from every cell and give back the exact text.
inline constexpr char TextMarker = '\'';
// Whether a spreadsheet would take the text for a formula.
bool StartsFormula(std::string_view text);
// The text as a CSV export writes it: with the marker when it needs one.
std::string SpreadsheetSafe(std::string_view text);
// A CSV cell as import reads it: without one leading marker.
std::string_view WithoutTextMarker(std::string_view cell);

// One CSV field, quoted when it holds a comma, a quote or a line break.
std::string CsvField(std::string_view utf8);
