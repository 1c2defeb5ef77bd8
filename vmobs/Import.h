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

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>


enum class TextEncoding { Utf8, Windows1252 };

// How an import reads its input and what it may write.
struct ImportOptions {
    TableFormat format = TableFormat::Csv;
    TextEncoding encoding = TextEncoding::Utf8;
    char separator = 0;   // CSV: 0 for the one that the header line uses
    bool force = false;   // write into a file that is not a monster file
    bool create = false;  // make a missing monster file from the stock set
    bool dryRun = false;  // check and tell, write nothing; never waits for the writer lock
    bool tabFile = false; // CSV: fields separated by tabs, without CSV quoting
    bool raw = false;     // CSV: a leading ' is part of the text, not the spreadsheet escape
    bool strict = false;  // a warning refuses the import
    // Force also takes texts with control characters.
};

// The file that the rows came from, so that import never writes over it.
struct InputIdentity {
    bool known = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};

// At most this many problems of an import are kept, then only counted.
inline constexpr std::size_t MaxProblemsKept = 100;

struct ImportOutcome {
    std::vector<ImportProblem> problems;  // not empty: nothing was changed; the first MaxProblemsKept
    std::size_t problemsNotKept = 0;      // how many more there were
    // Changes made all the same that may not be what the table's author
    // meant: an emptied text, a text as a spreadsheet re-formats it. With
    // strict they are problems instead.
    std::vector<ImportProblem> warnings;
    int changedFields = 0;
    int changedRecords = 0;
};

// The rows of input, in the given format and encoding, all at once (an
// import itself takes them one at a time).
ImportRows ReadImportRows(std::string_view input, const ImportOptions& options);

// Checks all rows against monsters and, when there is no problem, applies them.
ImportOutcome ApplyRows(TMonsterRoster& monsters, const std::vector<ImportRow>& rows,
                        const ImportOptions& options = {});

struct FileImport : ImportOutcome {
    bool stock = false;    // there was no monster file: the rows went onto the stock set
    bool written = false;  // the monster file was written
    std::string refusal;   // why the monster file is not written into at all
    std::vector<std::string> changes;  // dry run: what would change, as diff says it
    std::string unlocked;  // why no writer lock could be had, when none could
};

// Reads input, applies it onto the monster file and saves the file with the
// editor's safe save when something changed (or, with Create, there was no
// file). A missing file raises "File not found" unless create is given; a
// file of another size than a monster file's, or the input itself, is
// refused (refusal says why) unless force is given. Raises EInOutError when
// the file cannot be read or written, or another program holds the file's
// writer lock (which the editor's save takes too) too long; the file is then
// as it was. The lock is held from the checks of the file to the end of the
// write.
FileImport ImportIntoFile(const std::string& monsterFile, std::string_view input, const InputIdentity& inputFile,
                           const ImportOptions& options);

// "line 5: record 12, gold: ..." for a problem.
std::string DescribeProblem(const ImportProblem& problem);

// Tells JSON from CSV by the first character that is not blank.
TableFormat FormatOfContent(std::string_view input);
