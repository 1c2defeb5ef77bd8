/*
 * Loads the roster at start-up, saves it, and judges whether a save could destroy something.
 * LoadRosterOrStock tries the file through LoadRoster or falls back to the stock set, and returns
 * a snapshot of what stood there. RiskOfSaving needs that result later, to hold it against a fresh
 * snapshot.
 */
#include "roster/MonsterFile.h"

#include "platform/core/Errors.h"
#include "platform/core/FileDescriptor.h"
#include "platform/core/SafeWrite.h"
#include "roster/FileLayout.h"
#include "roster/StockMonsters.h"

#include <cerrno>
#include <fcntl.h>
#include <span>
#include <sys/stat.h>
#include <unistd.h>

bool MonFileExists(const std::string& fileName) noexcept
{
    // A FIFO or a device is not even opened: opening one can block for ever
    // or act on the device.
    FileStatus status;
    if (fileName.empty() || !StatusOfPath(fileName, status) || !S_ISREG(status.st_mode))
        return false;
    try {
        auto file = FileDescriptor::Open(fileName, O_RDONLY | OpenNonBlocking);
        // Asked again of the open file, since the name may have passed to something else after the
        // first check.
        const bool isFile = S_ISREG(file.Status().st_mode);
        file.Close();
        return isFile;
    } catch (const EInOutError&) {
        return false;
    }
}

bool MonFileNameTaken(const std::string& fileName) noexcept
{
    FileStatus status;
    if (fileName.empty() || !StatusOfPath(fileName, status, false))
        return false;
    // A link that leads nowhere fails this second, following look and counts as taken; a link to a
    // directory does not.
    return !StatusOfPath(fileName, status) || !S_ISDIR(status.st_mode);
}

FileSnapshot LoadRoster(TMonsterRoster& monsters, const std::string& fileName)
{
    // Without blocking: what was a file a moment ago may be a FIFO now.
    auto file = FileDescriptor::Open(fileName, O_RDONLY | OpenNonBlocking);
    const mode_t mode = file.Status().st_mode;
    // A directory is let through so that the read raises its own error; a FIFO or device gets
    // EACCES here.
    if (!S_ISREG(mode) && !S_ISDIR(mode))
        throw EInOutError(EACCES);
    file.SetBlocking();
    FileSnapshot read = FileSnapshot::OfOpenFile(file);
    // Reached only once the whole read has succeeded, so an error before this leaves monsters
    // untouched.
    DecodeRoster(monsters, read.contents);
    file.Close();
    return read;
}

void SaveRoster(const TMonsterRoster& monsters, const std::string& fileName)
{
    WriteFileSafely(fileName, RosterImage(monsters));
}

RosterLoad LoadRosterOrStock(TMonsterRoster& monsters, const std::string& fileName)
{
    RosterLoad load;
    if (MonFileExists(fileName)) {
        try {
            load.seen = LoadRoster(monsters, fileName);
            load.state = LoadState::Read;
        } catch (...) {
            load.state = LoadState::Incomplete;
            load.failure = std::current_exception();
            // LoadRoster raised and returned no snapshot, so one is taken now for RiskOfSaving to
            // compare with.
            load.seen = FileSnapshot::Take(fileName);
        }
        return load;
    }
    load.seen = FileSnapshot::Take(fileName);
    load.state = MonFileNameTaken(fileName) ? LoadState::Unreadable : LoadState::Missing;
    LoadAllDefaultMonsters(monsters);
    return load;
}

SaveRisk RiskOfSaving(const RosterLoad& atStart, const std::string& fileName)
{
    // Tested first, so it outranks the other risks: a file that has appeared since a Missing start
    // gives ChangedSince, not None.
    if (!FileSnapshot::Take(fileName).Matches(atStart.seen))
        return SaveRisk::ChangedSince;
    if (atStart.state == LoadState::Incomplete)
        return SaveRisk::Incomplete;
    return atStart.state == LoadState::Unreadable ? SaveRisk::Unread : SaveRisk::None;
}
