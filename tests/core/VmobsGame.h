#pragma once
// What the tests of vmobs as a program share (tst_core_vmobs.cpp,
// tst_core_vmobswriters.cpp): vmobs itself as the build made it, monster
// files of the stock set with a few fields set, and a scratch game folder
// that vmobs runs in. File contents are strings of bytes, as the program's
// output is.

#include "roster/FileLayout.h"
#include "roster/StockMonsters.h"
#include "tests/scratch/Program.h"
#include "tests/scratch/ScratchFolder.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

inline constexpr std::size_t FileSize = MonsterFileSize;

// Where each field lies in a record.
inline constexpr std::size_t NameAt = 0, StrengthAt = 61, GoldAt = 65, WeaponAt = 69, ExpAt = 130, HitAt = 134,
                             DeathAt = 138;

inline std::size_t At(int number, std::size_t offset)
{
    return std::size_t(number - 1) * RecordSize + offset;
}

// The build's vmobs (VMOBS_PROGRAM, a name under the build folder, where the
// tests run), named in full.
inline const std::string& VmobsProgram()
{
    static const std::string program = [] {
        const auto text = std::filesystem::absolute(std::filesystem::path(VMOBS_PROGRAM).make_preferred()).u8string();
        return std::string(text.begin(), text.end());
    }();
    return program;
}

inline std::string Text(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

inline std::string StockFile()
{
    const FileImage image = RosterImage(StockRoster());
    return std::string(image.begin(), image.end());
}

inline void PutInt(std::string& bytes, std::size_t at, std::int32_t value)
{
    for (std::size_t i = 0; i < 4; ++i)
        bytes[at + i] = char(std::uint32_t(value) >> (8 * i));
}

inline void PutText(std::string& bytes, std::size_t at, const std::string& text)
{
    bytes[at] = char(text.size());
    bytes.replace(at + 1, text.size(), text);
}

// A scratch game folder; vmobs runs in it.
class Game {
public:
    std::string Path(const std::string& name = "vmobs.dat") const { return dir_.File(name); }
    std::string Dir() const { return dir_.File(); }

    bool Write(const std::string& bytes, const std::string& name = "vmobs.dat") const
    {
        return WriteBytes(Path(name), Bytes(bytes.begin(), bytes.end()));
    }
    std::string Read(const std::string& name = "vmobs.dat") const { return Text(ReadBytes(Path(name))); }
    std::vector<std::string> Entries() const { return dir_.Names(); }

    // vmobs with these arguments and input, in the folder.
    ProgramEnd Run(const std::vector<std::string>& arguments, const std::string& input = {},
                   ProgramOptions options = {}) const
    {
        std::vector<std::string> command{VmobsProgram()};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return RunProgram(command, Options(input, std::move(options)));
    }
    // The options of a program run in the folder.
    ProgramOptions Options(const std::string& input = {}, ProgramOptions options = {}) const
    {
        options.input = input;
        options.folder = Dir();
        return options;
    }

private:
    ScratchFolder dir_;
};
