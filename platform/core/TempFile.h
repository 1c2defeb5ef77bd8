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

class TempFile {
public:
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
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    // Removes the file unless it was committed.
    ~TempFile();

    FileDescriptor& File() noexcept { return file_; }
    // Closes the file and renames it over the target in one step.
    void CommitOver(const std::string& target);

    // Removes what saves of copies that were killed part-way left beside
    // target: files of this naming pattern whose name says this user made
    // them, in a process that no longer runs, and that are this user's (for
    // root, any user's: its save gives the file away before the rename).
    // Nothing else is touched, and a file that cannot be removed is left
    // without a word.
    static void RemoveStale(const std::string& target) noexcept;

private:
    // The name of the serial-th try; each system says who made the file its
    // own way.
    static std::string CandidateName(const std::string& target, unsigned serial);

    std::string path_;
    FileDescriptor file_;
    bool committed_ = false;
};
