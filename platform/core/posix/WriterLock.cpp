#include "platform/core/WriterLock.h"

#include "platform/core/Errors.h"
#include "platform/core/posix/PosixFile.h"
#include "platform/core/TempFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

// What is locked is the monster file itself: an open-file-description write
// lock (F_OFD_SETLK, F_WRLCK) on a descriptor open for writing. Only a user
// who may write the file can open it so, and only such a descriptor takes a
// write lock; the file's folder needs no permission but to be entered, so
// this works in a folder that cannot be listed or takes no new file. The
// lock belongs to the descriptor, not the process, so the save's own opens
// and closes of the file leave it be, and two holders in one process
// exclude each other.
//
// A save that renames a new file over the old one leaves the lock on the old
// file, whose name is gone; the rename is the save's last write, so a writer
// that comes after it may go on. One that waited on the old file finds, once
// it has the lock, that the name stands for another file now, and takes the
// new one's lock instead.
//
// A user who may only read the file can place a read lock on it, which keeps
// every write lock out. No writer of ours ever takes a read lock, so a read
// lock in the way is not a writer's: the save goes on without the lock and
// says so, rather than wait on a user who may not write the file. Where
// there is no file yet, its directory is locked by flock(2) instead, which
// needs only that the directory can be read.

namespace {

constexpr std::chrono::milliseconds PollInterval{20};

struct CloseDirectory {
    void operator()(DIR* dir) const noexcept { ::closedir(dir); }
};
using Directory = std::unique_ptr<DIR, CloseDirectory>;

// The file that fileName finally stands for, after every symbolic link, so
// that two names of one file take the same lock.
std::string Resolved(const std::string& fileName)
{
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(fileName.c_str(), nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : fileName;
}

std::string DirectoryToLock(const std::string& resolved)
{
    const std::string dir = DirectoryOf(resolved);
    return dir.empty() ? "." : dir;
}

// Failures of flock that mean the lock cannot be had here at all, rather
// than that someone holds it: a directory this user may enter but not list
// (EACCES), and file systems without it.
bool Unlockable(int errorCode)
{
    return errorCode == EACCES || errorCode == ENOLCK || errorCode == EBADF || errorCode == EINVAL
           || errorCode == EOPNOTSUPP;
}

struct flock WholeFile(short type)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    return lock;
}

// The type of the lock that keeps a write lock on file out, F_UNLCK when
// none does any more.
short Obstacle(const FileDescriptor& file)
{
    struct flock lock = WholeFile(F_WRLCK);
    if (::fcntl(file.Native(), F_OFD_GETLK, &lock) != 0)
        throw EInOutError(errno);
    return lock.l_type;
}

std::string CommandOf(pid_t process)
{
    std::ifstream comm("/proc/" + std::to_string(process) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

bool IsNumber(const char* text)
{
    if (!*text)
        return false;
    for (; *text; ++text)
        if (*text < '0' || *text > '9')
            return false;
    return true;
}

// The process that holds a write lock of its own open file of the file
// status describes, found among the processes that this user may look into
// (their open files and each one's locks, /proc/PID/fd and fdinfo). The lock
// itself does not say: an open file's lock has no process.
std::optional<pid_t> WriteLockHolder(const FileStatus& status)
{
    const Directory proc(::opendir("/proc"));
    if (!proc)
        return std::nullopt;
    char device[32];
    std::snprintf(device, sizeof device, "%02x:%02x:%llu", ::major(status.st_dev), ::minor(status.st_dev),
                  static_cast<unsigned long long>(status.st_ino));
    while (const dirent* process = ::readdir(proc.get())) {
        if (!IsNumber(process->d_name))
            continue;
        const std::string base = std::string("/proc/") + process->d_name;
        const Directory fds(::opendir((base + "/fd").c_str()));
        if (!fds)
            continue;
        while (const dirent* fd = ::readdir(fds.get())) {
            struct stat open {};
            if (!IsNumber(fd->d_name) || ::stat((base + "/fd/" + fd->d_name).c_str(), &open) != 0
                || open.st_dev != status.st_dev || open.st_ino != status.st_ino)
                continue;
            std::ifstream info(base + "/fdinfo/" + fd->d_name);
            for (std::string line; std::getline(info, line);)
                if (line.starts_with("lock:") && line.find("WRITE") != std::string::npos
                    && line.find(device) != std::string::npos)
                    return pid_t(std::atoi(process->d_name));
        }
    }
    return std::nullopt;
}

// The process that holds a lock of that kind (FLOCK, POSIX) on the file or
// directory status describes, as /proc/locks tells it of every process; an
// open file's lock (OFDLCK) has no process there.
std::optional<pid_t> ListedLockHolder(const FileStatus& status, const char* wanted)
{
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        char kind[16], type[16];
        int pid = 0;
        unsigned major = 0, minor = 0;
        unsigned long long inode = 0;
        if (std::sscanf(line.c_str(), "%*d: %15s %*s %15s %d %x:%x:%llu", kind, type, &pid, &major, &minor, &inode) == 6
            && std::strcmp(kind, wanted) == 0 && std::strcmp(type, "WRITE") == 0 && pid > 0 && major == ::major(status.st_dev)
            && minor == ::minor(status.st_dev) && inode == status.st_ino)
            return pid_t(pid);
    }
    return std::nullopt;
}

// The holder as the busy error names it: "<command>, process <n>".
std::string HolderText(std::optional<pid_t> holder)
{
    if (!holder)
        return std::string();
    const std::string command = CommandOf(*holder);
    return (command.empty() ? std::string() : command + ", ") + "process " + std::to_string(*holder);
}

void Pause(std::chrono::steady_clock::time_point deadline)
{
    const auto now = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(PollInterval, deadline - now));
}

} // namespace

struct WriterLock::Held {
    // False when the file has been made meanwhile.
    bool LockDirectory(const std::string& fileName, const std::string& resolved,
                       std::chrono::steady_clock::time_point deadline, std::string& unlocked);

    FileDescriptor file;  // the file, or its directory while there is none
};

std::string WriterLock::NameOf(const std::string& fileName)
{
    const auto slash = fileName.rfind('/');
    return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

WriterLock::WriterLock(const std::string& fileName, std::chrono::milliseconds wait)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    held_ = std::make_unique<Held>();
    for (;;) {
        const std::string resolved = Resolved(fileName);
        struct stat status {};
        if (::lstat(resolved.c_str(), &status) != 0) {
            if (errno == ENOENT) {
                if (held_->LockDirectory(fileName, resolved, deadline, unlocked_))
                    return;
                // Made meanwhile by the writer that held the directory:
                // from now on its own lock is the one.
                held_->file = FileDescriptor();
                continue;
            }
            // The save meets the same trouble and says it.
            return;
        }
        // Anything but a regular file is refused by the save; a file this
        // user may not write is refused too, and needs no lock.
        if (!S_ISREG(status.st_mode))
            return;
        FileDescriptor file;
        try {
            file = FileDescriptor::Open(resolved, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        } catch (const EInOutError&) {
            return;
        }
        for (;;) {
            struct flock lock = WholeFile(F_WRLCK);
            if (::fcntl(file.Native(), F_OFD_SETLK, &lock) == 0)
                break;
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EACCES) {
                // A file system or kernel without such locks.
                unlocked_ = UnlockedNote(fileName, "its file system keeps no locks");
                return;
            }
            const short obstacle = Obstacle(file);
            if (obstacle == F_RDLCK) {
                unlocked_ = UnlockedNote(fileName, "a program that may only read it holds a lock on it");
                return;
            }
            if (obstacle == F_UNLCK)
                continue;
            if (std::chrono::steady_clock::now() >= deadline) {
                const FileStatus locked = file.Status();
                std::optional<pid_t> holder = WriteLockHolder(locked);
                // A process's own lock (F_SETLK) of a program of another user.
                if (!holder)
                    holder = ListedLockHolder(locked, "POSIX");
                RaiseBusy(fileName, HolderText(holder));
            }
            Pause(deadline);
        }
        // The name may stand for another file by now: a save renamed a new
        // one over the file while this one waited for it.
        struct stat now {};
        const FileStatus locked = file.Status();
        if (::stat(resolved.c_str(), &now) == 0 && now.st_dev == locked.st_dev && now.st_ino == locked.st_ino
            && Resolved(fileName) == resolved) {
            held_->file = std::move(file);
            return;
        }
    }
}

bool WriterLock::Held::LockDirectory(const std::string& fileName, const std::string& resolved,
                                     std::chrono::steady_clock::time_point deadline, std::string& unlocked)
{
    try {
        file = FileDescriptor::Open(DirectoryToLock(resolved), O_RDONLY | O_DIRECTORY);
        // flock cannot wait for a limited time; it is asked again until then.
        while (!::TryLock(file, LOCK_EX)) {
            if (std::chrono::steady_clock::now() >= deadline)
                RaiseBusy(fileName, HolderText(ListedLockHolder(file.Status(), "FLOCK")));
            Pause(deadline);
        }
        struct stat status {};
        return ::lstat(resolved.c_str(), &status) != 0 && errno == ENOENT;
    } catch (const EInOutError& e) {
        // Without the lock the save goes on as it did before there was one:
        // refusing it would leave such a directory with no way to save.
        if (!Unlockable(e.ErrorCode()))
            throw;
        file = FileDescriptor();
        if (e.ErrorCode() == EACCES)
            unlocked = UnlockedNote(fileName, "its folder cannot be read");
        else if (e.ErrorCode() != ENOENT)
            unlocked = UnlockedNote(fileName, "its file system keeps no locks");
        return true;
    }
}

WriterLock::~WriterLock() = default;
