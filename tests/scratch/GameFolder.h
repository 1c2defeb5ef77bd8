#pragma once
// A scratch game folder for tests that run a child copy of themselves
// ("--child op ...") in it, or anywhere (RunChild), as an unprivileged user
// when the suite runs as root, so that permissions hold for the child as
// they would for a player.
// POSIX systems only (users, modes, setpriv): tests include it under
// #ifndef _WIN32. What cannot be set up throws std::runtime_error, which
// fails the test case that asked for it.

#include "tests/scratch/Program.h"
#include "tests/scratch/ScratchFolder.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

inline const std::string GameFile = "vmobs.dat";

inline constexpr uid_t Nobody = 65534;
// A user of no account, owner of "another user's" files.
inline constexpr uid_t Stranger = 4242;

// Who a child runs as: the unprivileged user when the suite runs as root
// (else this user), this user whoever it is, or the stranger (root only).
enum class As { Unprivileged, Self, Stranger };

// The test program itself.
inline std::string ThisProgram()
{
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

// A file that a child needs (the test program, a preloaded library): as root,
// a copy where the unprivileged user can reach it, whatever folder the build
// is in; otherwise the file itself.
inline std::string ReachableByChild(const std::string& file)
{
    if (::geteuid() != 0)
        return file;
    static ScratchFolder folder("monedit-child-");
    static std::map<std::string, std::string> copies;
    if (!copies.contains(file)) {
        ::chmod(folder.File().c_str(), 0755);
        const std::string copy = folder.File(std::filesystem::path(file).filename().string());
        std::error_code failed;
        std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing, failed);
        copies[file] = failed ? file : copy;
    }
    return copies[file];
}

// The game folder is a folder of a scratch folder. As root it belongs to the
// unprivileged user, so that a child running as that user meets the
// permissions set here.
class GameFolder {
public:
    GameFolder() : dir_(scratch_.File("game"))
    {
        std::filesystem::create_directory(dir_);
        SetMode(dir_, 0755);
        if (::geteuid() == 0) {
            SetMode(scratch_.File(), 0755);
            GiveAway(dir_);
        }
    }
    ~GameFolder() { ::chmod(dir_.c_str(), 0755); }
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    std::string Path(const std::string& name = GameFile) const { return dir_ + "/" + name; }
    const std::string& Dir() const { return dir_; }

    // Writes name anew with bytes and gives it mode (and, as root, to the
    // unprivileged user).
    void Plant(const Bytes& bytes, int mode = 0644, const std::string& name = GameFile) const
    {
        if (!WriteBytes(Path(name), bytes))
            throw std::runtime_error("cannot write " + Path(name));
        if (::geteuid() == 0)
            GiveAway(Path(name));
        SetMode(Path(name), mode);
    }
    void Plant(const std::string& text, int mode = 0644, const std::string& name = GameFile) const
    {
        Plant(Bytes(text.begin(), text.end()), mode, name);
    }
    // What name holds; nothing when it does not open.
    std::optional<Bytes> Read(const std::string& name = GameFile) const
    {
        std::error_code failed;
        if (!std::filesystem::exists(Path(name), failed))
            return std::nullopt;
        std::ifstream in(Path(name), std::ios::binary);
        if (!in)
            return std::nullopt;
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Every name in the folder or one of its folders, hidden ones included,
    // in order.
    std::vector<std::string> Entries(const std::string& folder = {}) const
    {
        return scratch_.Names(folder.empty() ? std::string("game") : "game/" + folder);
    }

    // Runs "--child op arguments..." in the folder, as the unprivileged user
    // when we are root, and returns what it printed, or why it printed
    // nothing ("child killed", "child hangs", "child failed: ...").
    std::string Child(const std::string& op, const std::vector<std::string>& arguments = {},
                      As user = As::Unprivileged) const
    {
        return Outcome(Spawn(op, arguments, user));
    }

    // What a child printed, or why it printed nothing.
    static std::string Outcome(const ProgramEnd& end)
    {
        if (end.timedOut)
            return "child hangs";
        if (end.signal != 0)
            return "child killed";
        if (end.exitCode != 0)
            return "child failed: " + end.err;
        return end.out;
    }

    // The same with more to the environment, for a caller that tells a kill
    // from a failure.
    ProgramEnd Spawn(const std::string& op, const std::vector<std::string>& arguments, As user,
                     const std::vector<std::pair<std::string, std::string>>& environment = {}) const;

    // This test program, where a child can reach it.
    static std::string ChildProgram() { return ReachableByChild(ThisProgram()); }

    // The user id that a child runs as.
    static uid_t UserOf(As user)
    {
        if (user == As::Stranger)
            return Stranger;
        return user == As::Unprivileged && ::geteuid() == 0 ? Nobody : ::geteuid();
    }

    // A command run as that user: by setpriv when it is not this one.
    static std::vector<std::string> CommandAs(As user, std::vector<std::string> command)
    {
        const uid_t uid = UserOf(user);
        if (uid != ::geteuid())
            command.insert(command.begin(), {"setpriv", "--reuid=" + std::to_string(uid),
                                             "--regid=" + std::to_string(uid), "--clear-groups"});
        return command;
    }
    // This test program as a child, run as that user.
    static std::vector<std::string> ChildCommand(As user) { return CommandAs(user, {ChildProgram()}); }

    static void SetMode(const std::string& path, int mode)
    {
        if (::chmod(path.c_str(), mode_t(mode)) != 0)
            throw std::runtime_error("cannot chmod " + path + ": " + std::strerror(errno));
    }
    // Gives a file or a link itself to a user (root only).
    static void SetOwner(const std::string& path, uid_t user)
    {
        if (::lchown(path.c_str(), user, gid_t(user)) != 0)
            throw std::runtime_error("cannot chown " + path + ": " + std::strerror(errno));
    }

private:
    static void GiveAway(const std::string& path) { SetOwner(path, Nobody); }

    ScratchFolder scratch_;
    std::string dir_;
};

// Runs this test program as a child ("--child" and arguments) as that user
// and waits for its end.
inline ProgramEnd RunChild(const std::vector<std::string>& arguments, As user = As::Unprivileged,
                           const ProgramOptions& options = {})
{
    std::vector<std::string> command = GameFolder::ChildCommand(user);
    command.push_back("--child");
    command.insert(command.end(), arguments.begin(), arguments.end());
    return RunProgram(command, options);
}

inline ProgramEnd GameFolder::Spawn(const std::string& op, const std::vector<std::string>& arguments, As user,
                                    const std::vector<std::pair<std::string, std::string>>& environment) const
{
    std::vector<std::string> childArguments{op};
    childArguments.insert(childArguments.end(), arguments.begin(), arguments.end());
    ProgramOptions options;
    options.folder = dir_;
    options.environment = environment;
    return RunChild(childArguments, user, options);
}
