#pragma once
// The recovery copy: an editor's roster as it stands, kept outside the game
// directory so that edits that were never saved outlive a session that ends
// without Quit & Save (a signal, a lost display, a crash, a power cut). One
// copy per running editor of a game directory, in $XDG_STATE_HOME/monedit
// (by default ~/.local/state/monedit; %LOCALAPPDATA%\monedit on Windows),
// which only this user may enter; the copy itself is mode 0600.
//
// A copy is the roster's 31,309 bytes as vmobs.dat holds them, followed by
// what the session had read of vmobs.dat when it loaded the roster (so that
// a restored roster is judged against the file as it is then). Copies of
// earlier versions are the roster alone.
//
// Each editor writes a copy of its own, <part>-<hash>.<tag>.dat, and holds a
// lock on <part>-<hash>.<tag>.lock while it runs (flock; on Windows the file
// is held open unshared and goes when the editor does). Another editor
// offers a copy only once that lock is free: the editor that wrote it is
// gone.

#include "roster/FileLayout.h"
#include "roster/MonsterFile.h"
// WindowsRootLength, by which the copies' folder is judged on Windows.
#include "platform/core/StateFolder.h"

#include <cstddef>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The directory the editor works in: the current directory, absolute, with
// no symbolic link in it, however long. Empty when the system cannot tell
// (the directory was removed), with errno set.
std::string CurrentGameDirectory();

// The directory of the copies, from the environment: $XDG_STATE_HOME/monedit
// when XDG_STATE_HOME is an absolute path, else $HOME/.local/state/monedit
// (the home of the password database when HOME is no absolute path). Empty
// when there is no home at all.
std::string RecoveryDirectory();

// The start of the names of gameDirectory's copies (absolute): its last
// part, in letters (any script), digits, "-", "_" and "." only, and a hash
// of its whole path, e.g. "varnholt-aa3c6037bdba0bb6". The name stays short
// however long the path is. Empty when gameDirectory is not absolute.
std::string RecoveryCopyStem(const std::string& gameDirectory);

// What a copy holds.
struct RecoveryContents {
    FileImage roster{};
    // What the writing session had read of vmobs.dat at its start (state and
    // seen; no failure): nothing for a copy of an earlier version.
    std::optional<RosterLoad> read;
};

// A copy's bytes, and back. Decoding gives nothing for bytes that are no
// copy: too short, or a record of what was read that does not check out.
std::vector<unsigned char> EncodeRecoveryCopy(const RecoveryContents& contents);
std::optional<RecoveryContents> DecodeRecoveryCopy(std::span<const unsigned char> bytes);

// A copy of an earlier session that did not read, kept for the user to look
// at: renamed aside to <name>.damaged (its path then), or where the rename
// failed, left at its own path.
struct SetAsideCopy {
    std::string path;
    bool renamed = false;
    // What reading it raised (an EInOutError); none for bytes that are no
    // copy.
    std::exception_ptr failure;
};

// One editor's view of the copies of one game directory.
class RecoveryCopies {
public:
    // The copies of gameDirectory (absolute) in RecoveryDirectory(). Nothing
    // is read or written yet.
    explicit RecoveryCopies(const std::string& gameDirectory);
    ~RecoveryCopies();
    RecoveryCopies(const RecoveryCopies&) = delete;
    RecoveryCopies& operator=(const RecoveryCopies&) = delete;

    // Why no copy is read or kept here, empty when one may be: the
    // directory of the copies is a symbolic link, belongs to another user,
    // may be written by others or is no directory; there is no home; the
    // game directory's path is unknown. Neither read nor emptied then.
    const std::string& Refusal() const;
    // Where the copies lie.
    const std::string& Directory() const;

    // The most recent copy of this game directory whose editor has gone,
    // held (no other editor offers it) until DropLeftCopy or
    // ReleaseLeftCopy. Copies that do not read are renamed aside on the way
    // (to <name>.damaged) and added to keptAside; an empty copy (a first
    // write cut short by an earlier version) holds nothing and is removed,
    // as are the lock and the unfinished new copy that a gone editor left
    // beside none.
    std::optional<RecoveryContents> TakeLeftCopy(std::vector<SetAsideCopy>& keptAside);
    // Removes the copy taken (its edits are dropped or live on in this
    // editor's own); lets it go for a later start.
    void DropLeftCopy() noexcept;
    void ReleaseLeftCopy() noexcept;

    // Replaces this editor's own copy with contents (made at the first
    // write, with the directory and its missing parents, 0700). Raises
    // EInOutError, also for a refused directory.
    void Write(const RecoveryContents& contents);
    // The path of this editor's own copy; empty before the first write.
    std::string OwnPath() const;
    // Removes this editor's own copy and its lock; a later Write makes it
    // anew.
    void RemoveOwn() noexcept;

private:
    void RemoveLeftovers() noexcept;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
