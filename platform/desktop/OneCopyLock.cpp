/*
 * Tries XDG_RUNTIME_DIR, then a directory under /tmp named by effective user id; either must pass
 * one ownership and mode test, or the caller gets nullopt after a warning.
 */
#include "platform/desktop/OneCopyLock.h"

#include "platform/desktop/Warning.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A directory that this user owns, that nobody else may enter, and that is no
// symbolic link.
bool IsPrivateDirectory(const std::string& path)
{
    struct stat st {};
    // lstat does not follow a link, so a symbolic link fails S_ISDIR below.
    if (::lstat(path.c_str(), &st) != 0)
        return false;
    // The mask takes in the sticky and set-id bits: 01700 fails just as 0750 does.
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 07777) == 0700;
}

} // namespace

std::optional<std::string> OneCopyDirectory(const std::string& name)
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/'
        && IsPrivateDirectory(runtime))
        return std::string(runtime);

    const std::string fallback = "/tmp/monedit-" + std::to_string(::geteuid());
    // EEXIST is no failure: an earlier run's directory is reused once the check below accepts it.
    if (::mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST) {
        Warn(name + ": cannot create " + fallback + ": " + std::strerror(errno));
        return std::nullopt;
    }
    if (!IsPrivateDirectory(fallback)) {
        Warn(name + ": " + fallback
             + " is not a directory of this user with mode 0700; running without the one-copy guard");
        return std::nullopt;
    }
    return fallback;
}
