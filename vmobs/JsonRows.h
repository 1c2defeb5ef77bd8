#pragma once
// Import rows from JSON: an array of objects keyed by the column keys.

#include "vmobs/ImportRow.h"

#include <string_view>

TImportRows ReadJsonRows(std::string_view input);
