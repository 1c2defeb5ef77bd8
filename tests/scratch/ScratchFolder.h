#pragma once
// The one scratch folder of the tests, the benchmarks and the fuzzers: a new,
// empty folder under the system's temporary folder ($TMPDIR, or %TMP% on
// Windows), removed with everything in it (read-only files included) when
// it goes. Whole files read and written as bytes, names in UTF-8, with
// nothing but the standard library, so that it builds on both systems.

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>
#include <vector>

using Bytes = std::vector<unsigned char>;

class ScratchFolder {
public:
    // prefix names what made it, as in monedit-test-1234567.
    explicit ScratchFolder(const std::string& prefix = "monedit-test-")
    {
        std::random_device seed;
        const auto base = std::filesystem::temp_directory_path();
        for (;;) {
            path_ = base / (prefix + std::to_string(seed()));
            if (std::filesystem::create_directory(path_))
                break;
        }
        // The user's own, as mkdtemp makes it.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder()
    {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored))
            if (!entry.is_symlink(ignored))
                std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ignored);
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ignored);
        std::filesystem::remove_all(path_, ignored);
    }

    const std::filesystem::path& Path() const { return path_; }
    // The folder itself, or a name in it, as the program's own calls take it: UTF-8.
    std::string File(const std::string& name = {}) const
    {
        const auto text = (name.empty() ? path_ : path_ / std::filesystem::u8path(name)).u8string();
        return std::string(text.begin(), text.end());
    }
    // The names in the folder or one of its folders (UTF-8), hidden ones
    // included, sorted.
    std::vector<std::string> Names(const std::string& folder = {}) const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::u8path(File(folder)))) {
            const auto name = entry.path().filename().u8string();
            names.emplace_back(name.begin(), name.end());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path path_;
};

// The whole file; nothing when it does not open.
inline Bytes ReadBytes(const std::string& path)
{
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes path anew with bytes; false when it could not.
inline bool WriteBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(std::filesystem::u8path(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    return bool(out);
}

// Reproducible random bytes: the same seed gives the same bytes everywhere,
// so a failing case can be run again as it was.
inline Bytes RandomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 engine(seed);
    Bytes bytes(size);
    for (auto& b : bytes)
        b = static_cast<unsigned char>(engine() & 0xFF);
    return bytes;
}

// Read-only as each system knows it: no write bits on Linux, the read-only
// attribute on Windows.
inline void MakeReadOnly(const std::string& path)
{
    using std::filesystem::perms;
    std::filesystem::permissions(std::filesystem::u8path(path), perms::owner_write | perms::group_write | perms::others_write,
                                 std::filesystem::perm_options::remove);
}
