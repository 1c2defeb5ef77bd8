#pragma once
// Where a program keeps its user's private state, and the calls it makes in
// that folder: one API on both systems. On POSIX systems the folder is opened
// once, checked (this user's, written by no one else, no symbolic link) and
// every later call works relative to it (posix/StateFolder.cpp); on Windows
// it goes by its path under %LOCALAPPDATA%, the user's own
// (win32/StateFolder.cpp).

#include "platform/core/FileDescriptor.h"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

// The system's separator of a path's parts ('/' or '\\'), and every
// character that the system takes for one.
char PathSeparator();
const char* PathSeparators();
// Whether path (null: none) is absolute on this system.
bool IsAbsolutePath(const char* path);

// Up to nine random decimal digits: the part of a name that no other
// process, even one of the same number, takes too.
std::string RandomDigits();

// The length of the part of a Windows path that names its root, of which no
// folder can be made: "C:\" (3), "\\server\share\", "\\?\C:\",
// "\\?\UNC\server\share\"; 0 when the path is not absolute.
std::size_t WindowsRootLength(const std::string& path);

// The current folder: absolute, with no symbolic link in it, however long.
// Empty when the system cannot tell (the folder was removed), with errno set.
std::string CurrentFolder();

// The folder of the program name's state, from the environment: on POSIX
// systems $XDG_STATE_HOME/name when XDG_STATE_HOME is an absolute path, else
// $HOME/.local/state/name (the home of the password database when HOME is
// no absolute path); on Windows %LOCALAPPDATA%\name, the user's own
// application data of this machine, which roams to no other. Empty when
// there is none.
std::string UserStateFolder(const std::string& name);
// The help's sentence on where the editor keeps unsaved changes, in the
// words and folder names of this system (whole lines).
const char* UserStateFolderHelp();

// This process's number.
unsigned long ProcessNumber();

enum class LockTry { Taken, NoLockFile, HeldElsewhere };

// A lock on a lock file of a PrivateFolder, held while the object lives. On
// POSIX systems a flock; on Windows the file held open unshared, which goes
// with the handle.
class HeldLock {
public:
    bool IsHeld() const noexcept { return file_.IsOpen(); }

private:
    friend class PrivateFolder;
    FileDescriptor file_;
};

// One private folder of the user's state, made on demand with its missing
// parents (0700).
class PrivateFolder {
public:
    explicit PrivateFolder(std::string path);

    // Why the folder is not used, empty when it may be: a symbolic link (or
    // on Windows a link to another folder), another user's, one that others
    // may write, no folder. create makes it first; without, a folder not
    // there yet is no refusal but not Present(). A folder others may look
    // into is made private again. Raises EInOutError.
    std::string Check(bool create);
    bool Present() const noexcept { return present_; }

    // Every name in it (none when it cannot be read).
    std::vector<std::string> Names() const;
    // A file of it for reading, no symbolic link. Raises EInOutError.
    FileDescriptor Open(const std::string& name) const;
    // Replaces name's contents with bytes: a cut write leaves the old ones.
    // Raises EInOutError.
    void Write(const std::string& name, std::span<const unsigned char> bytes) const;
    // Never over another name: false when to is taken or the rename fails.
    bool Rename(const std::string& from, const std::string& to) const;
    bool Exists(const std::string& name) const;
    void Remove(const std::string& name) const noexcept;

    // Takes the lock of lock file name: NoLockFile when there is none (or it
    // went meanwhile), HeldElsewhere when another holds it.
    LockTry TryLock(const std::string& name, HeldLock& lock) const;
    // Makes lock file name, held, so that no one sees it free. False when
    // the name is taken; raises EInOutError for other failures.
    bool MakeLock(const std::string& name, HeldLock& lock) const;
    // Removes the lock file while it is still held, and lets go of it.
    void RemoveLock(const std::string& name, HeldLock& lock) const noexcept;

    // The path of name in it.
    std::string Path(const std::string& name) const { return path_ + PathSeparator() + name; }

private:
    void MakeFolders() const;

    std::string path_;
    FileDescriptor folder_;  // POSIX: the folder as it was checked
    bool present_ = false;
};
