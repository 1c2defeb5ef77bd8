#pragma once
// POSIX: a child copy of the running test program ("--child ..."), run as
// the unprivileged user through setpriv when the suite runs as root (root
// ignores permissions), else as this user, so that what the child meets is
// what a player meets. The child runs from a copy of the program in a folder
// that anyone may enter, wherever the build tree lies.

#include "tests/scratch/Program.h"
#include "tests/scratch/ScratchFolder.h"

#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>
#include <unistd.h>

inline constexpr uid_t Nobody = 65534;

// Who a child runs as: nobody when the suite runs as root, else this user.
inline uid_t ChildUser()
{
    return ::geteuid() == 0 ? Nobody : ::geteuid();
}

// This test program, copied where the child's user can reach it.
inline const std::string& ReachableProgram()
{
    static const ScratchFolder folder("monedit-child-");
    static const std::string program = [] {
        std::filesystem::permissions(folder.Path(), std::filesystem::perms::owner_all | std::filesystem::perms::group_read
                                                        | std::filesystem::perms::group_exec
                                                        | std::filesystem::perms::others_read
                                                        | std::filesystem::perms::others_exec);
        const auto self = std::filesystem::read_symlink("/proc/self/exe");
        const auto copy = folder.Path() / self.filename();
        std::filesystem::copy_file(self, copy);
        return copy.string();
    }();
    return program;
}

// Runs the program's copy with "--child" and arguments as user (through
// setpriv when that is not this user) and waits for its end.
inline ProgramEnd RunChild(const std::vector<std::string>& arguments, uid_t user = ChildUser(),
                           const ProgramOptions& options = {})
{
    std::vector<std::string> command;
    if (user != ::geteuid())
        command = {"setpriv", "--reuid=" + std::to_string(user), "--regid=" + std::to_string(user), "--clear-groups"};
    command.push_back(ReachableProgram());
    command.push_back("--child");
    command.insert(command.end(), arguments.begin(), arguments.end());
    return RunProgram(command, options);
}
