#pragma once
// A new file beside another one, under a name of its own, that disappears
// again unless it is committed by renaming it over that other file.

#include "platform/core/Errors.h"
#include "platform/core/FileDescriptor.h"

#include <cerrno>
#include <string>

#include <sys/types.h>

// The directory part of path with its closing slash; empty for a bare name.
std::string DirectoryOf(const std::string& path);
#ifndef _WIN32
// A descriptor (O_PATH) of the directory that path lies in.
FileDescriptor OpenDirectoryOf(const std::string& path);
#endif

class TempFile {
public:
#ifdef _WIN32
    // Creates the file in the directory of target, with mode less the umask.
    // Raises EInOutError when the directory refuses it.
    TempFile(const std::string& target, mode_t mode)
    {
        static unsigned serial = 0;
        constexpr int Attempts = 100;
        for (int attempt = 1;; ++attempt) {
            path_ = CandidateName(target, serial++);
            try {
                file_ = FileDescriptor::Open(path_, O_WRONLY | O_CREAT | O_EXCL, mode);
                return;
            } catch (const EInOutError& e) {
                if (e.ErrorCode() != EEXIST || attempt == Attempts)
                    throw;
            }
        }
    }
#else
    // Creates the file in directory dir (a descriptor of it, which the file
    // keeps a copy of: every later step works on that directory, whatever
    // its name stands for by then) beside the file named targetName there,
    // with mode less the umask. Raises EInOutError when the directory
    // refuses it.
    TempFile(const FileDescriptor& dir, const std::string& targetName, mode_t mode);
    // The same in the directory of target, a path.
    TempFile(const std::string& target, mode_t mode);
#endif
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    // Removes the file unless it was committed.
    ~TempFile();

    FileDescriptor& File() noexcept { return file_; }
#ifdef _WIN32
    // Closes the file and renames it over the target in one step.
    void CommitOver(const std::string& target);
#else
    // Closes the file and renames it over the target in one step, within
    // the directory it was made in; then flushes the directory.
    void CommitOver();
#endif

    // Removes what saves of copies that were killed part-way left beside
    // target: files of this naming pattern whose name says this user made
    // them, in a process that no longer runs, and that are this user's (for
    // root, any user's: its save gives the file away before the rename).
    // Nothing else is touched, and a file that cannot be removed is left
    // without a word.
    static void RemoveStale(const std::string& target) noexcept;
#ifndef _WIN32
    // The same in directory dir, beside the file named targetName there.
    static void RemoveStale(const FileDescriptor& dir, const std::string& targetName) noexcept;
#endif

private:
    // The name of the serial-th try; each system says who made the file its
    // own way.
    static std::string CandidateName(const std::string& target, unsigned serial);

    std::string path_;  // on POSIX systems, the name within dir_
    FileDescriptor file_;
#ifndef _WIN32
    FileDescriptor dir_;
    std::string target_;  // the name within dir_ that the file is committed over
#endif
    bool committed_ = false;
};
