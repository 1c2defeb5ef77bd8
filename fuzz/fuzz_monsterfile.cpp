// Any bytes as a monster file: loading them and saving the roster must give
// the first 31,309 bytes back, zero-padded, without an error.

#include "roster/MonsterFile.h"
#include "roster/FileLayout.h"
#include "tests/scratch/ScratchFolder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A scratch folder of its own, removed when the run ends.
class Scratch {
public:
    std::string Input() const { return dir_.File("input.dat"); }
    std::string Output() const { return dir_.File(MonsterFile); }

private:
    ScratchFolder dir_{"monedit-fuzz-"};
};

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_monsterfile: %s\n", what);
        std::abort();
    }
}

void WriteInput(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    // Each input reuses the same path: without O_TRUNC a short input would keep the tail of a
    // longer one before it.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    Check(fd >= 0, "cannot create the input file");
    // An empty input skips the write and leaves an empty file; a partial write counts as a
    // failure.
    Check(size == 0 || ::write(fd, data, size) == ssize_t(size), "cannot write the input file");
    Check(::close(fd) == 0, "cannot close the input file");
}

// The whole file, up to one byte more than a monster file holds.
std::vector<char> ReadOutput(const std::string& path)
{
    // The spare byte exposes a file that is too long: it reads as 31,310 bytes and so differs from
    // the expected 31,309.
    std::vector<char> bytes(MonsterFileSize + 1);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    Check(fd >= 0, "cannot open the saved file");
    std::size_t done = 0;
    // One read may deliver less than was asked for, so reading goes on until end of file or a full
    // buffer.
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        Check(n >= 0, "cannot read the saved file");
        if (n == 0)
            break;
        done += std::size_t(n);
    }
    ::close(fd);
    bytes.resize(done);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const Scratch scratch;
    WriteInput(scratch.Input(), data, size);

    TMonsterRoster monsters;
    LoadRoster(monsters, scratch.Input());
    SaveRoster(monsters, scratch.Output());

    const std::vector<char> saved = ReadOutput(scratch.Output());
    std::vector<char> expected(MonsterFileSize, '\0');
    std::memcpy(expected.data(), data, std::min(size, MonsterFileSize));
    Check(saved == expected, "the saved file is not the input's first 31,309 bytes, zero-padded");
    return 0;
}
