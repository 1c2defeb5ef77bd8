#pragma once
// Import rows from JSON: an array of objects, one a monster, keyed like the
// CSV columns. Numbers are taken as they are written, never by way of a
// floating-point value, so a large one is reported as it stands.

#include "vmobs/ImportRow.h"

#include <string_view>

void ReadJsonRows(std::string_view input, RowConsumer& consumer);
ImportRows ReadJsonRows(std::string_view input);
