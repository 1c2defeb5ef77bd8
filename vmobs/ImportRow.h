#pragma once
// The rows of an import as read from CSV or JSON, before they are checked
// against the monster file, and the problems found on the way.

#include "vmobs/Columns.h"

#include <string>
#include <string_view>
#include <vector>

struct ImportProblem {
    int line = 0;       // the line of the input, from 1
    int record = 0;     // the record number, 0 when it is not known
    std::string field;  // the column's key, empty when the problem is the row's
    std::string message;
};

enum class CellType {
    Untyped,  // CSV: a text that may stand for a number as well
    String,   // JSON string
    Number,   // JSON number, as it is written
    Other,    // JSON true, false, null, array or object
};

struct ImportCell {
    const TableColumn* column;
    CellType type;
    std::string text;      // UTF-8; for Other, what the value is ("null")
    bool notUtf8 = false;  // the cell's bytes are not valid UTF-8; text holds them as they are
    // CSV: a leading ' was taken away that export would not have written
    // (the text after it needs no escape).
    bool strayMarker = false;
};

struct ImportRow {
    int line = 0;
    std::vector<ImportCell> cells;
};

struct ImportRows {
    std::vector<ImportRow> rows;
    std::vector<ImportProblem> problems;
};

// Where the readers put each row as soon as it is read, and each problem of
// the input in the order of its lines, so that an import holds one row at a
// time, not the table.
class RowConsumer {
public:
    virtual ~RowConsumer() = default;
    virtual void Row(ImportRow& row) = 0;
    virtual void Problem(ImportProblem problem) = 0;
};

// A consumer that keeps everything.
class RowCollector : public RowConsumer {
public:
    void Row(ImportRow& row) override { rows.rows.push_back(std::move(row)); }
    void Problem(ImportProblem problem) override { rows.problems.push_back(std::move(problem)); }
    ImportRows rows;
};

// The input less a UTF-8 byte order mark at its start, as spreadsheets write.
inline std::string_view WithoutBom(std::string_view input)
{
    return input.starts_with("\xEF\xBB\xBF") ? input.substr(3) : input;
}
