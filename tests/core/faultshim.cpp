// A library preloaded into a child of tst_core_filecore (LD_PRELOAD) that
// stands between the safe write and the C library. Between fault_arm() and
// fault_disarm() it counts the calls that reach the system and, as
// FAULT_PLAN says, does one thing to call n:
//
//   count         nothing; the names of the calls go to the file FAULT_TRACE
//   fail:n:errno  call n fails with that errno and does nothing
//   failfrom:n:errno  so do call n and every call after it (a disk gone bad)
//   short:n       call n, a write, writes only half of what it was given
//   kill:n        the process is killed (SIGKILL) just before call n
//   failname:name:errno  every call of that name fails with that errno
//   swap:n        just before call n, swap.dat of the working directory is
//                 renamed over vmobs.dat there (another program's save)
//
// strace can inject errors too, but it skips the real write, so it cannot
// give a short one. Plain C library code only: this library is built without
// the sanitizers, which want their run-time first.

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

enum Mode { Count, Fail, FailFrom, Short, Kill, FailNamed, Swap };

bool armed = false;
Mode mode = Count;
int target = 0;
int failErrno = EIO;
char failName[64];
int calls = 0;
char trace[8192];

void ReadPlan()
{
    const char* plan = std::getenv("FAULT_PLAN");
    if (!plan || std::strcmp(plan, "count") == 0)
        mode = Count;
    else if (std::sscanf(plan, "fail:%d:%d", &target, &failErrno) == 2)
        mode = Fail;
    else if (std::sscanf(plan, "failfrom:%d:%d", &target, &failErrno) == 2)
        mode = FailFrom;
    else if (std::sscanf(plan, "short:%d", &target) == 1)
        mode = Short;
    else if (std::sscanf(plan, "kill:%d", &target) == 1)
        mode = Kill;
    else if (std::sscanf(plan, "failname:%63[a-z]:%d", failName, &failErrno) == 2)
        mode = FailNamed;
    else if (std::sscanf(plan, "swap:%d", &target) == 1)
        mode = Swap;
}

// What becomes of the call now being made: 0 go on, 1 fail it, 2 make it short.
int Step(const char* name)
{
    if (!armed)
        return 0;
    ++calls;
    if (mode == Count) {
        std::strncat(trace, name, sizeof trace - std::strlen(trace) - 2);
        std::strncat(trace, "\n", sizeof trace - std::strlen(trace) - 1);
    }
    if ((mode == FailFrom && calls >= target) || (mode == FailNamed && std::strcmp(name, failName) == 0)) {
        errno = failErrno;
        return 1;
    }
    if (calls != target)
        return 0;
    if (mode == Kill)
        ::raise(SIGKILL);
    if (mode == Swap) {
        static const auto rename = reinterpret_cast<int (*)(const char*, const char*)>(::dlsym(RTLD_NEXT, "rename"));
        rename("swap.dat", "vmobs.dat");
    }
    if (mode == Fail) {
        errno = failErrno;
        return 1;
    }
    return mode == Short ? 2 : 0;
}

template <class F>
F Next(const char* name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

// A failed close has closed all the same.
template <class Real, class Handle>
int CloseAllTheSame(const char* name, Real real, Handle handle)
{
    const int step = Step(name);
    const int result = real(handle);
    if (!step)
        return result;
    errno = failErrno;
    return -1;
}

} // namespace

#define REAL(name) static const auto real = Next<decltype(&::name)>(#name)

extern "C" {

__attribute__((visibility("default"))) void fault_arm()
{
    ReadPlan();
    calls = 0;
    trace[0] = '\0';
    armed = true;
}

__attribute__((visibility("default"))) void fault_disarm()
{
    armed = false;
    const char* path = std::getenv("FAULT_TRACE");
    if (mode != Count || !path)
        return;
    if (FILE* file = std::fopen(path, "w")) {
        std::fputs(trace, file);
        std::fclose(file);
    }
}

int open(const char* path, int flags, ...)
{
    REAL(open);
    mode_t perm = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        perm = mode_t(va_arg(args, int));
        va_end(args);
    }
    return Step("open") ? -1 : real(path, flags, perm);
}

int openat(int dir, const char* path, int flags, ...)
{
    REAL(openat);
    mode_t perm = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        perm = mode_t(va_arg(args, int));
        va_end(args);
    }
    return Step("openat") ? -1 : real(dir, path, flags, perm);
}

int fcntl(int fd, int cmd, ...)
{
    REAL(fcntl);
    va_list args;
    va_start(args, cmd);
    const long arg = va_arg(args, long);
    va_end(args);
    return Step("fcntl") ? -1 : real(fd, cmd, arg);
}

ssize_t read(int fd, void* buffer, size_t size)
{
    REAL(read);
    return Step("read") ? -1 : real(fd, buffer, size);
}

ssize_t pread(int fd, void* buffer, size_t size, off_t offset)
{
    REAL(pread);
    return Step("pread") ? -1 : real(fd, buffer, size, offset);
}

ssize_t write(int fd, const void* buffer, size_t size)
{
    REAL(write);
    switch (Step("write")) {
    case 1: return -1;
    case 2: return real(fd, buffer, size > 1 ? size / 2 : size);
    default: return real(fd, buffer, size);
    }
}

ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset)
{
    REAL(pwrite);
    switch (Step("pwrite")) {
    case 1: return -1;
    case 2: return real(fd, buffer, size > 1 ? size / 2 : size, offset);
    default: return real(fd, buffer, size, offset);
    }
}

#define PASS(ret, name, params, args)             \
    ret name params                               \
    {                                             \
        REAL(name);                               \
        return Step(#name) ? ret(-1) : real args; \
    }

PASS(int, fsync, (int fd), (fd))
PASS(int, ftruncate, (int fd, off_t size), (fd, size))
PASS(int, fallocate, (int fd, int how, off_t offset, off_t size), (fd, how, offset, size))
PASS(int, fchmod, (int fd, mode_t perm), (fd, perm))
PASS(int, fchown, (int fd, uid_t owner, gid_t group), (fd, owner, group))
PASS(int, fstat, (int fd, struct stat* status), (fd, status))
PASS(int, stat, (const char* path, struct stat* status), (path, status))
PASS(int, lstat, (const char* path, struct stat* status), (path, status))
PASS(int, fstatat, (int dir, const char* path, struct stat* status, int flags), (dir, path, status, flags))
PASS(ssize_t, readlink, (const char* path, char* buffer, size_t size), (path, buffer, size))
PASS(int, faccessat, (int dir, const char* path, int how, int flags), (dir, path, how, flags))
PASS(ssize_t, readlinkat, (int dir, const char* path, char* buffer, size_t size), (dir, path, buffer, size))
PASS(int, rename, (const char* from, const char* to), (from, to))
PASS(int, renameat, (int fromDir, const char* from, int toDir, const char* to), (fromDir, from, toDir, to))
PASS(int, unlink, (const char* path), (path))
PASS(int, unlinkat, (int dir, const char* path, int flags), (dir, path, flags))
PASS(int, kill, (pid_t process, int sig), (process, sig))
PASS(ssize_t, flistxattr, (int fd, char* list, size_t size), (fd, list, size))
PASS(ssize_t, fgetxattr, (int fd, const char* name, void* value, size_t size), (fd, name, value, size))
PASS(int, fsetxattr, (int fd, const char* name, const void* value, size_t size, int flags),
     (fd, name, value, size, flags))
PASS(int, fremovexattr, (int fd, const char* name), (fd, name))

DIR* opendir(const char* path)
{
    REAL(opendir);
    return Step("opendir") ? nullptr : real(path);
}

DIR* fdopendir(int fd)
{
    REAL(fdopendir);
    return Step("fdopendir") ? nullptr : real(fd);
}

dirent* readdir(DIR* dir)
{
    REAL(readdir);
    return Step("readdir") ? nullptr : real(dir);
}

int close(int fd)
{
    REAL(close);
    return CloseAllTheSame("close", real, fd);
}

int closedir(DIR* dir)
{
    REAL(closedir);
    return CloseAllTheSame("closedir", real, dir);
}

} // extern "C"
