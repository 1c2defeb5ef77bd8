/*
 * Finds where the user's state is kept and works on a private folder there through one held
 * descriptor, folder_. Check opens that descriptor and keeps it once owner and mode pass; the
 * methods that read, write, rename and lock then name files relative to it, so a later swap of the
 * path does not redirect them. Check therefore has to come first. Locks are files in the folder
 * held with flock, and a HeldLock carries the open descriptor that keeps one.
 */
#include "platform/core/StateFolder.h"

#include "platform/core/Errors.h"
#include "platform/core/posix/PosixFile.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

char PathSeparator()
{
    return '/';
}

const char* PathSeparators()
{
    return "/";
}

bool IsAbsolutePath(const char* path)
{
    // Null counts as not absolute, so the result of getenv can be passed unchecked.
    return path && path[0] == '/';
}

std::string CurrentFolder()
{
    // getcwd gives the path with every link resolved; glibc's takes a path
    // of any length, beyond PATH_MAX too.
    char* path = ::getcwd(nullptr, 0);
    // An empty string tells the caller that the directory could not be found out.
    if (!path)
        return {};
    std::string directory = path;
    std::free(path);
    return directory;
}

std::string UserStateFolder(const std::string& name)
{
    // A relative value is passed over like an unset one, since it would mean a different folder in
    // each working directory.
    if (const char* state = std::getenv("XDG_STATE_HOME"); IsAbsolutePath(state))
        return std::string(state) + "/" + name;
    const char* home = std::getenv("HOME");
    if (!IsAbsolutePath(home)) {
        // With HOME unset or relative, the password database decides; an account without an entry
        // ends in an empty result.
        const passwd* user = ::getpwuid(::geteuid());
        home = user ? user->pw_dir : nullptr;
    }
    if (!IsAbsolutePath(home))
        return {};
    return std::string(home) + "/.local/state/" + name;
}

const char* UserStateFolderHelp()
{
    return "Save) are kept in $XDG_STATE_HOME/monedit, by default ~/.local/state/monedit,\n"
           "and offered at the next start in the same directory. Only one copy runs at a\n"
           "time: starting it again brings the running window forward.\n";
}

unsigned long ProcessNumber()
{
    return static_cast<unsigned long>(::getpid());
}

PrivateFolder::PrivateFolder(std::string path) : path_(std::move(path)) {}

// Returns an empty string when there is no objection, otherwise a phrase to follow the folder's
// name; system errors are raised. Empty does not prove that the folder is open: without create, a
// missing one gives it too, and present_ is then not set.
std::string PrivateFolder::Check(bool create)
{
    if (folder_.IsOpen())
        return {};
    if (create)
        MakeFolders();
    const int fd = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // Kept because lstat below overwrites errno, and the failure of the open is the one to
        // raise.
        const int error = errno;
        struct stat status;
        if (::lstat(path_.c_str(), &status) == 0) {
            if (S_ISLNK(status.st_mode))
                return "is a symbolic link";
            if (!S_ISDIR(status.st_mode))
                return "is no folder";
        } else if (!create && (errno == ENOENT || errno == ENOTDIR)) {
            return {};  // none there yet: nothing to read
        }
        throw EInOutError(error);
    }
    FileDescriptor folder = FileDescriptor::Adopt(fd);
    // Asked of the open descriptor, not the path, so that what is checked is what is later used.
    const FileStatus status = folder.Status();
    if (status.st_uid != ::geteuid())
        return "belongs to another user";
    // Write permission for group or others: 0775 & 022 is 020 and is refused, while 0755 & 022 is
    // 0 and is narrowed to 0700 below.
    if (status.st_mode & 022)
        return "may be written by other users";
    // Others may have looked in, but not written: private again.
    if ((status.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0)
        throw EInOutError(errno);
    // Stored only after every check, so a refused folder stays closed and the next call looks
    // again.
    folder_ = std::move(folder);
    present_ = true;
    return {};
}

std::vector<std::string> PrivateFolder::Names() const
{
    std::vector<std::string> names;
    // A fresh open of the folder has a read position of its own, and closedir can close it without
    // touching folder_.
    const int fd = ::openat(folder_.Native(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return names;
    DIR* listing = ::fdopendir(fd);
    if (!listing) {
        ::close(fd);
        return names;
    }
    // Takes entries as they come, unsorted, with "." and ".." and any temporary files among them.
    while (const dirent* entry = ::readdir(listing))
        names.emplace_back(entry->d_name);
    ::closedir(listing);
    return names;
}

FileDescriptor PrivateFolder::Open(const std::string& name) const
{
    // O_NONBLOCK keeps a FIFO of that name from blocking the open; a symbolic link fails with
    // ELOOP.
    const int fd = ::openat(folder_.Native(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw EInOutError(errno);
    return FileDescriptor::Adopt(fd);
}

// A new file beside it, flushed, renamed over it, and the folder flushed: a
// cut write leaves the old file.
void PrivateFolder::Write(const std::string& name, std::span<const unsigned char> bytes) const
{
    const std::string temporary = "." + name + "." + std::to_string(ProcessNumber()) + "-" + RandomDigits() + ".tmp";
    const int fd = ::openat(folder_.Native(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            0600);
    if (fd < 0)
        throw EInOutError(errno);
    FileDescriptor file = FileDescriptor::Adopt(fd);
    try {
        file.WriteAll(bytes.data(), bytes.size());
        file.Sync();
        // Closed before the rename, so that an error reported only at close still leaves the old
        // file in place.
        file.Close();
        if (::renameat(folder_.Native(), temporary.c_str(), folder_.Native(), name.c_str()) != 0)
            throw EInOutError(errno);
    } catch (...) {
        ::unlinkat(folder_.Native(), temporary.c_str(), 0);
        throw;
    }
    ::fsync(folder_.Native());
}

// A rename that refuses to replace, or where the file system has none, a
// second link and the first one removed.
bool PrivateFolder::Rename(const std::string& from, const std::string& to) const
{
    // On false, errno still holds the reason, EEXIST when the new name is taken; MakeLock relies
    // on that.
    if (::renameat2(folder_.Native(), from.c_str(), folder_.Native(), to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // link(2) also fails with EEXIST on a taken name, so the fallback replaces nothing either.
    if (::linkat(folder_.Native(), from.c_str(), folder_.Native(), to.c_str(), 0) != 0)
        return false;
    ::unlinkat(folder_.Native(), from.c_str(), 0);
    return true;
}

bool PrivateFolder::Exists(const std::string& name) const
{
    struct stat status;
    // The entry itself is looked at, so a link that leads nowhere exists; any failure of the call
    // reads as absent.
    return ::fstatat(folder_.Native(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

void PrivateFolder::Remove(const std::string& name) const noexcept
{
    ::unlinkat(folder_.Native(), name.c_str(), 0);
}

LockTry PrivateFolder::TryLock(const std::string& name, HeldLock& lock) const
{
    const int fd = ::openat(folder_.Native(), name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // Only a missing file invites making a new lock; whatever else stops the open is treated as
    // held.
    if (fd < 0)
        return errno == ENOENT ? LockTry::NoLockFile : LockTry::HeldElsewhere;
    lock.file_ = FileDescriptor::Adopt(fd);
    try {
        if (!::TryLock(lock.file_, LOCK_EX))
            return LockTry::HeldElsewhere;
    } catch (const EInOutError&) {
        return LockTry::HeldElsewhere;
    }
    // Still the file of that name: one removed meanwhile by the editor that
    // dropped it holds nothing.
    struct stat named;
    const FileStatus held = lock.file_.Status();
    if (::fstatat(folder_.Native(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0)
        return LockTry::NoLockFile;
    // Inode numbers are unique only within one device, hence both are compared. A different file
    // under the name means that another lock has replaced this one.
    return named.st_ino == held.st_ino && named.st_dev == held.st_dev ? LockTry::Taken : LockTry::HeldElsewhere;
}

// Made under a name of its own, locked, and only then given its name, so
// that no one sees it unlocked.
bool PrivateFolder::MakeLock(const std::string& name, HeldLock& lock) const
{
    const std::string temporary = ".lock." + std::to_string(ProcessNumber()) + "-" + RandomDigits() + ".tmp";
    const int fd = ::openat(folder_.Native(), temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            0600);
    if (fd < 0)
        throw EInOutError(errno);
    lock.file_ = FileDescriptor::Adopt(fd);
    // The order matters: flock belongs to the open file, not its name, so the lock survives the
    // rename. False with EEXIST means that another copy took the name first.
    const bool named = ::TryLock(lock.file_, LOCK_EX) && Rename(temporary, name);
    // Read before unlinkat can change it.
    const int error = errno;
    if (!named) {
        ::unlinkat(folder_.Native(), temporary.c_str(), 0);
        lock.file_ = FileDescriptor();
        if (error != EEXIST)
            throw EInOutError(error);
    }
    return named;
}

// Removed while still held, so that no one takes it in between.
void PrivateFolder::RemoveLock(const std::string& name, HeldLock& lock) const noexcept
{
    // Without an open descriptor the name is left alone, as it may be another copy's lock.
    if (lock.file_.IsOpen())
        Remove(name);
    lock.file_ = FileDescriptor();
}

// The folder and its missing parents, each with mode 0700.
void PrivateFolder::MakeFolders() const
{
    // Starts past the leading slash: "/a/b" makes "/a", then finds no further slash and makes the
    // whole path last.
    for (std::size_t slash = path_.find('/', 1);; slash = path_.find('/', slash + 1)) {
        const std::string part = path_.substr(0, slash);
        // EEXIST says nothing of what stands there; the open in Check finds out whether it is a
        // folder.
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            throw EInOutError(errno);
        if (slash == std::string::npos)
            return;
    }
}
