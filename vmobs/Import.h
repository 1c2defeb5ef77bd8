#pragma once
// Applying import rows onto a monster set, and onto a monster file. Every row
// is checked before anything changes; with one problem anywhere, nothing does.
// Only a field whose value differs from the one it holds is stored, the way
// the editor stores it: a text gets its new length and characters, the slack
// after them stays as it was. So an unchanged export imports back byte for
// byte, length bytes above the capacity and slack included.

#include "roster/Monster.h"
#include "vmobs/Export.h"
#include "vmobs/ImportRow.h"

#include <QByteArray>

#include <string>
#include <vector>

struct TImportOutcome {
    std::vector<TImportProblem> Problems;  // not empty: nothing was changed
    int ChangedFields = 0;
    int ChangedRecords = 0;
};

// The rows of input in the given format.
TImportRows ReadImportRows(const QByteArray& input, TableFormat format);

// Checks all rows against monsters and, when there is no problem, applies them.
TImportOutcome ApplyRows(TMonsterRoster& monsters, const std::vector<TImportRow>& rows);

struct TFileImport : TImportOutcome {
    bool Stock = false;    // there was no monster file: the rows went onto the stock set
    bool Written = false;  // the monster file was written
};

// Reads input, applies it onto the monster file (the stock set when there is
// none) and saves the file with the editor's safe save when something changed
// or there was no file, all under the file's writer lock, which the editor's
// save takes too. Raises EInOutError when the file cannot be read or written
// or another program holds the lock too long; the file is then as it was.
TFileImport ImportIntoFile(const std::string& monsterFile, const QByteArray& input, TableFormat format);

// "line 5: record 12, gold: ..." for a problem.
std::string DescribeProblem(const TImportProblem& problem);
