#pragma once
// A new file beside another one, under a name of its own, that disappears
// again unless it is committed by renaming it over that other file.

#include "platform/core/FileDescriptor.h"

#include <string>

#include <sys/types.h>

// The directory part of path with its closing slash; empty for a bare name.
std::string DirectoryOf(const std::string& path);

class TempFile {
public:
    // Creates the file in the directory of target, with mode less the umask.
    // Raises EInOutError when the directory refuses it.
    TempFile(const std::string& target, mode_t mode);
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    // Removes the file unless it was committed.
    ~TempFile();

    FileDescriptor& File() noexcept { return file_; }
    // Closes the file and renames it over the target in one step; on POSIX
    // systems within the directory it was made in, which is then flushed.
    void CommitOver();

    // Removes what saves of copies that were killed part-way left beside
    // target: files of this naming pattern whose name says this user made
    // them, in a process that no longer runs, and that are this user's (for
    // root, any user's: its save gives the file away before the rename).
    // Nothing else is touched, and a file that cannot be removed is left
    // without a word.
    static void RemoveStale(const std::string& target) noexcept;

protected:
    // For a maker that fills in dir_ and target_ first (posix/PosixFile.h).
    TempFile() = default;
    // Makes the file under a new name beside target_, trying names until
    // one is free (TempFile.cpp); until it succeeds, path_ stays empty.
    void Create(mode_t mode);

    std::string path_;    // on POSIX systems, the name within dir_
    FileDescriptor file_;
    // On POSIX systems the directory that every step works on, whatever its
    // name stands for by then, and target_ the name within it; on Windows
    // dir_ is not open and target_ is the target's path.
    FileDescriptor dir_;
    std::string target_;
    bool committed_ = false;

private:
    // The name of the serial-th try; each system says who made the file its
    // own way.
    static std::string CandidateName(const std::string& target, unsigned serial);
    // Creates the file of that name, failing with EEXIST when it is there
    // already; each system opens it its own way.
    FileDescriptor OpenNew(const std::string& name, mode_t mode) const;
};
