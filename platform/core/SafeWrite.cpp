#include "platform/core/SafeWrite.h"

#include "platform/core/SaveSteps.h"

// The order of the save, on every system: a file that is not to be replaced
// is refused before anything is written; then a new file beside it renamed
// over it, unless the checks (or the rename itself) say that only a rewrite
// in place keeps what the file is; and after a save that went through, the
// temporary files of earlier saves that were killed go.
void WriteFileSafely(const std::string& fileName, std::span<const unsigned char> bytes)
{
    const CheckedTarget target = CheckTarget(fileName);
    if (ChooseWay(*target) == SaveWay::InPlace || !WriteBesideAndRename(*target, bytes))
        WriteInPlace(*target, bytes);
    RemoveStaleTemporaries(*target);
}
