/*
 * Finds the file that a name finally stands for, checks that it may be written, then fills a
 * TempFile beside it and renames that over it. Target carries the resolved path and status through
 * these steps. An exception before the rename succeeds makes TempFile's destructor remove the new
 * file. Only a refused temporary file leads to writing in place.
 */
#include "roster/SafeWrite.h"

#include "platform/Errors.h"
#include "roster/FileDescriptor.h"
#include "roster/TempFile.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file that a name finally stands for, after every symbolic link.
struct Target {
    std::string path;
    bool exists = false;
    // Describes the file only when exists is true.
    struct stat status {};
};

// Keeps the slash, so a name can be appended directly: "a/b.dat" gives "a/", "b.dat" gives "".
std::string DirectoryPart(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string LinkText(const std::string& link, const struct stat& status)
{
    // Some file systems report size 0 for a link, hence PATH_MAX. readlink adds no terminator; its
    // count sets the length.
    std::string text(std::size_t(status.st_size > 0 ? status.st_size : PATH_MAX), '\0');
    const ssize_t n = ::readlink(link.c_str(), text.data(), text.size());
    if (n < 0)
        throw EInOutError(errno);
    text.resize(std::size_t(n));
    return text;
}

Target Resolve(const std::string& fileName)
{
    constexpr int MaxLinks = 40;
    Target target{fileName};
    for (int links = 0;; ++links) {
        if (::lstat(target.path.c_str(), &target.status) != 0) {
            if (errno != ENOENT)
                throw EInOutError(errno);
            return target;
        }
        if (!S_ISLNK(target.status.st_mode)) {
            target.exists = true;
            return target;
        }
        // Forty links are followed; a forty-first, as in a cycle, raises ELOOP.
        if (links == MaxLinks)
            throw EInOutError(ELOOP);
        const std::string text = LinkText(target.path, target.status);
        // Relative text counts from the link's own directory: "a/x" pointing to "../y" becomes
        // "a/../y".
        target.path = text.starts_with('/') ? text : DirectoryPart(target.path) + text;
    }
}

void RequireWritable(const Target& target)
{
    if (S_ISDIR(target.status.st_mode))
        throw EInOutError(EISDIR);
    // A rename needs only the directory's permission, so without this test a read-only file would
    // be replaced.
    if (::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0)
        throw EInOutError(errno);
}

// Gives the new file the old one's owner and permission bits. The owner
// first: a change of owner clears the set-id bits.
void CarryOverAttributes(FileDescriptor& file, const struct stat& old)
{
    static const uid_t user = ::geteuid();
    static const gid_t group = ::getegid();
    if (old.st_uid != user || old.st_gid != group)
        file.TryChangeOwner(old.st_uid, old.st_gid);
    file.ChangeMode(old.st_mode & 07777);
}

void WriteInPlace(const std::string& path, std::span<const unsigned char> bytes)
{
    auto file = FileDescriptor::Open(path, O_WRONLY);
    file.WriteAll(bytes.data(), bytes.size());
    // The file is opened without O_TRUNC, so a longer old one still has its tail here.
    file.Truncate(off_t(bytes.size()));
    file.Sync();
    file.Close();
}

bool IsRefusal(int errorCode)
{
    return errorCode == EACCES || errorCode == EPERM;
}

} // namespace

void WriteFileSafely(const std::string& fileName, std::span<const unsigned char> bytes)
{
    const Target target = Resolve(fileName);
    if (target.exists)
        RequireWritable(target);

    std::optional<TempFile> temp;
    try {
        temp.emplace(target.path);
    } catch (const EInOutError& e) {
        if (!target.exists || !IsRefusal(e.ErrorCode()))
            throw;
        WriteInPlace(target.path, bytes);
        return;
    }
    FileDescriptor& file = temp->File();
    file.WriteAll(bytes.data(), bytes.size());
    file.Sync();
    // Done before the rename, so the old name never shows the temporary file's mode.
    if (target.exists)
        CarryOverAttributes(file, target.status);
    temp->CommitOver(target.path);
}
