#include "platform/core/SafeWrite.h"

#include "platform/core/Errors.h"
#include "platform/core/FileDescriptor.h"
#include "platform/core/posix/PosixFile.h"
#include "platform/core/SaveSteps.h"
#include "platform/core/TempFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace {

// The file that a name finally stands for, after every symbolic link: its
// directory, held open from the first look on, and its name there. Every
// later step works relative to that directory, so that a directory on the
// way swapped for a link after the checks cannot send the save elsewhere.
struct Target {
    FileDescriptor dir;  // O_PATH
    std::string name;
    bool exists = false;
    struct stat status {};
};

std::string BaseOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    // "dir/": the directory itself.
    return base.empty() ? std::string(".") : base;
}

std::string LinkText(const Target& link)
{
    // The link may have been made anew, longer, since it was looked at: a
    // text that fills the buffer is read again into a larger one.
    for (std::size_t size = std::size_t(link.status.st_size > 0 ? link.status.st_size : 0) + 1;; size *= 2) {
        std::string text(size, '\0');
        const ssize_t n = ::readlinkat(link.dir.Native(), link.name.c_str(), text.data(), text.size());
        if (n < 0)
            throw EInOutError(errno);
        if (std::size_t(n) < size) {
            text.resize(std::size_t(n));
            return text;
        }
        if (size > PATH_MAX)
            throw EInOutError(ENAMETOOLONG);
    }
}

// Following a link in a sticky directory that anyone may write lets whoever
// planted it aim the save at any file this user may write. As the kernel's
// protected_symlinks does for opens, such a link is followed only when it
// belongs to this user or to the directory's owner.
void RequireTrustedLink(const Target& link)
{
    const FileStatus dirStatus = link.dir.Status();
    const bool shared = (dirStatus.st_mode & S_ISVTX) && (dirStatus.st_mode & S_IWOTH);
    if (shared && link.status.st_uid != ::geteuid() && link.status.st_uid != dirStatus.st_uid)
        throw EInOutError(EACCES);
}

Target Resolve(const std::string& fileName)
{
    constexpr int MaxLinks = 40;
    Target target{OpenDirectoryOf(fileName), BaseOf(fileName)};
    for (int links = 0;; ++links) {
        if (::fstatat(target.dir.Native(), target.name.c_str(), &target.status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                throw EInOutError(errno);
            // A link that leads nowhere names no file of ours: following it
            // would create a file wherever whoever made the link chose.
            if (links > 0)
                throw EInOutError(EACCES);
            return target;
        }
        if (!S_ISLNK(target.status.st_mode)) {
            target.exists = true;
            return target;
        }
        if (links == MaxLinks)
            throw EInOutError(ELOOP);
        RequireTrustedLink(target);
        const std::string text = LinkText(target);
        const std::string dir = DirectoryOf(text);
        try {
            target.dir = text.starts_with('/') ? FileDescriptor::Open(dir, O_PATH | O_DIRECTORY)
                                               : OpenAt(target.dir, dir.empty() ? "." : dir,
                                                                        O_PATH | O_DIRECTORY);
        } catch (const EInOutError& e) {
            // A link into a directory that is not there leads nowhere too.
            if (e.ErrorCode() == ENOENT || e.ErrorCode() == ENOTDIR)
                throw EInOutError(EACCES);
            throw;
        }
        target.name = BaseOf(text);
    }
}

void RequireReplaceable(const Target& target)
{
    const mode_t mode = target.status.st_mode;
    if (S_ISDIR(mode))
        throw EInOutError(EISDIR);
    // A FIFO, socket or device is no monster file, and a file renamed over
    // a device node would take its place.
    if (!S_ISREG(mode))
        throw EInOutError(EACCES);
    // Read-only for everyone means read-only for root too.
    if ((mode & 0222) == 0)
        throw EInOutError(EACCES);
    if (::faccessat(target.dir.Native(), target.name.c_str(), W_OK, AT_EACCESS) != 0)
        throw EInOutError(errno);
}

bool InGroup(gid_t group)
{
    if (group == ::getegid())
        return true;
    std::vector<gid_t> groups(std::size_t(std::max(::getgroups(0, nullptr), 0)));
    const int n = ::getgroups(int(groups.size()), groups.data());
    return n > 0 && std::find(groups.begin(), groups.begin() + n, group) != groups.begin() + n;
}

// In place when a new file could not take the old one's place: its other
// hard links would keep the old contents (as Vim's backupcopy=auto sees
// it), the directory takes no new file, this user could not give a new
// file the old one's owner or group, or the file is a mount point of its
// own (bound into a container, say), which nothing can be renamed over.
SaveWay Decide(const Target& target)
{
    if (!target.exists)
        return SaveWay::Rename;
    const struct stat& old = target.status;
    if (old.st_nlink > 1)
        return SaveWay::InPlace;
    if (::faccessat(target.dir.Native(), ".", W_OK | X_OK, AT_EACCESS) != 0) {
        if (errno != EACCES && errno != EPERM && errno != EROFS)
            throw EInOutError(errno);
        return SaveWay::InPlace;
    }
    const bool privileged = ::geteuid() == 0;
    if (!privileged && (old.st_uid != ::geteuid() || !InGroup(old.st_gid)))
        return SaveWay::InPlace;
    struct statx mount {};
    if (::statx(target.dir.Native(), target.name.c_str(), AT_SYMLINK_NOFOLLOW, 0, &mount) == 0
        && (mount.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (mount.stx_attributes & STATX_ATTR_MOUNT_ROOT))
        return SaveWay::InPlace;
    return SaveWay::Rename;
}

bool IsRefusal(int errorCode)
{
    return errorCode == EACCES || errorCode == EPERM;
}

// Gives the new file the old one's owner and group. When they cannot be kept
// (EPERM), the file must be saved in place instead.
void KeepOwner(FileDescriptor& file, const struct stat& old)
{
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid())
        ChangeOwner(file, old.st_uid, old.st_gid);
}

// The old file again, by the name it was found under; whatever took its
// place since it was looked at is refused.
FileDescriptor OpenOld(const Target& target, int flags)
{
    FileDescriptor file;
    try {
        file = OpenAt(target.dir, target.name, flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    } catch (const EInOutError& e) {
        // A link put in its place.
        if (e.ErrorCode() == ELOOP)
            throw EInOutError(EACCES);
        throw;
    }
    const FileStatus now = file.Status();
    if (!S_ISREG(now.st_mode) || now.st_dev != target.status.st_dev || now.st_ino != target.status.st_ino)
        throw EInOutError(EACCES);
    file.SetBlocking();
    return file;
}

// What a save in place changes of the old file, and so all it must keep to
// put it back: the bytes that the new contents overwrite, and the length.
// The tail past them is never touched before the last step.
struct Overwritten {
    std::vector<unsigned char> start;
    off_t size = 0;
};

bool HoldsExactly(FileDescriptor& file, const Overwritten& old) noexcept
{
    try {
        if (file.Status().st_size != old.size)
            return false;
        std::vector<unsigned char> now(old.start.size());
        return file.ReadUpToAt(now.data(), now.size(), 0) == now.size() && now == old.start;
    } catch (...) {
        return false;
    }
}

// False when the file does not hold the old contents afterwards (the disk
// that failed the save may fail this too). Putting back can fail where the
// save never wrote, under a file-size limit say, so it is the contents that
// decide.
bool PutBack(FileDescriptor& file, const Overwritten& old) noexcept
{
    try {
        file.WriteAllAt(old.start.data(), old.start.size(), 0);
        // A file no longer than the new contents may have been lengthened by
        // them; a longer one still has its tail and its length.
        if (old.size <= off_t(old.start.size()))
            file.Truncate(old.size);
        file.Sync();
        return true;
    } catch (const EInOutError&) {
        return HoldsExactly(file, old);
    }
}

// Rewrites the file where it stands, which keeps its owner, mode, attributes
// and hard links. The disk space is reserved before the first byte changes,
// and what will be overwritten is kept, so that a failure at any later step,
// the flush and close included, puts it back before the error is raised. A
// longer old file is cut to size last, once the new contents are on disk.
void RewriteInPlace(const std::string& fileName, const Target& target, std::span<const unsigned char> bytes)
{
    auto file = OpenOld(target, O_RDWR);
    const off_t newSize = off_t(bytes.size());
    Overwritten old{{}, file.Status().st_size};
    old.start.resize(std::size_t(std::min(old.size, newSize)));
    const std::size_t read = file.ReadUpToAt(old.start.data(), old.start.size(), 0);
    if (read < old.start.size()) {
        // Cut short by someone else meanwhile.
        old.start.resize(read);
        old.size = off_t(read);
    }
    file.Reserve(newSize);
    // Still open should the close fail.
    FileDescriptor restore = file.Duplicate();
    try {
        file.WriteAllAt(bytes.data(), bytes.size(), 0);
        file.Sync();
        file.Close();
        if (old.size > newSize)
            restore.Truncate(newSize);
    } catch (const EInOutError& e) {
        if (PutBack(restore, old))
            throw;
        // The error alone would say that the old contents are still there.
        throw EInOutError(e.ErrorCode(), "; " + fileName + " could not be put back as it was and may be damaged");
    }
    // The new contents are on disk already; should the cut not reach it, the
    // old tail after them is what a load ignores anyway.
    if (old.size > newSize)
        ::fsync(restore.Native());
}

// Gives the new file exactly the old one's extended attributes: POSIX ACLs,
// user.* and whatever else this user may see, less any that the new file
// took from the directory's default ACL. After the change of owner and the
// writes, which clear some (security.capability), and after the change of
// mode, which sets the access ACL's mask from the group bits: so the ACL is
// the old one, mask included, whatever the mode said. Raises when one
// cannot be copied.
void CopyAttributes(const Target& target, FileDescriptor& to)
{
    FileDescriptor from;
    try {
        from = OpenOld(target, O_RDONLY);
    } catch (const EInOutError& e) {
        // A file that may be written but not read.
        if (e.ErrorCode() != EACCES)
            throw;
        from = OpenOld(target, O_WRONLY);
    }
    const std::vector<std::string> names = AttributeNames(from);
    for (const std::string& name : AttributeNames(to))
        if (std::find(names.begin(), names.end(), name) == names.end())
            RemoveAttribute(to, name);
    for (const std::string& name : names) {
        const std::optional<std::string> value = Attribute(from, name);
        if (value && Attribute(to, name) != value)
            SetAttribute(to, name, *value);
    }
}

// The name still stands for the file that was checked, or still for none.
void RequireUnchanged(const Target& target)
{
    struct stat now {};
    if (::fstatat(target.dir.Native(), target.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT && !target.exists)
            return;
        if (errno != ENOENT)
            throw EInOutError(errno);
    } else if (target.exists && now.st_dev == target.status.st_dev && now.st_ino == target.status.st_ino) {
        return;
    }
    throw EInOutError(EACCES);
}

// Writes the new file beside the old one and renames it over. False when the
// file must be rewritten in place after all, for what the checks could not
// foresee; the new file is gone by then.
bool WriteByRename(const Target& target, std::span<const unsigned char> bytes)
{
    std::optional<TempFileAt> temp;
    try {
        // Private until it has the old file's mode: the old file may be
        // readable by its owner only.
        temp.emplace(target.dir, target.name, target.exists ? 0600 : 0666);
        if (target.exists)
            KeepOwner(temp->File(), target.status);
    } catch (const EInOutError& e) {
        // A directory that refuses a new file all the same (a security
        // module, say), or an owner that a new file could not keep.
        if (!target.exists || !IsRefusal(e.ErrorCode()))
            throw;
        return false;
    }
    FileDescriptor& file = temp->File();
    file.WriteAll(bytes.data(), bytes.size());
    if (target.exists) {
        // After the writes, which would clear set-id bits, and after the
        // change of owner, which clears them too; before the flush, so that
        // the mode reaches the disk with the contents.
        ChangeMode(file, target.status.st_mode & 07777);
        try {
            CopyAttributes(target, file);
        } catch (const EInOutError&) {
            // An attribute that this user may not give a new file (a
            // security label that only an administrator sets, say), or no
            // room for one: in place, the old file keeps them all.
            return false;
        }
    }
    file.Sync();
    RequireUnchanged(target);
    try {
        temp->CommitOver();
    } catch (const EInOutError& e) {
        // A mount point that the checks did not see as one.
        if (e.ErrorCode() != EBUSY || !target.exists)
            throw;
        return false;
    }
    return true;
}

} // namespace

void IgnoreFileSizeSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

struct SaveTarget {
    std::string fileName;
    Target target;
};

void SaveTargetDeleter::operator()(SaveTarget* target) const noexcept
{
    delete target;
}

CheckedTarget CheckTarget(const std::string& fileName)
{
    CheckedTarget checked(new SaveTarget{fileName, Resolve(fileName)});
    if (checked->target.exists)
        RequireReplaceable(checked->target);
    return checked;
}

SaveWay ChooseWay(const SaveTarget& target)
{
    return Decide(target.target);
}

bool WriteBesideAndRename(const SaveTarget& target, std::span<const unsigned char> bytes)
{
    return WriteByRename(target.target, bytes);
}

void WriteInPlace(const SaveTarget& target, std::span<const unsigned char> bytes)
{
    RewriteInPlace(target.fileName, target.target, bytes);
}

void RemoveStaleTemporaries(const SaveTarget& target) noexcept
{
    RemoveStaleTempFiles(target.target.dir, target.target.name);
}
