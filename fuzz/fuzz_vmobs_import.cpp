// Any bytes as the rows of an import, CSV or JSON, UTF-8 or Windows-1252 and
// the CSV separator by the first byte: either
// the import refuses them cleanly and the monster file stays as it was, or the
// saved file holds exactly the imported values and every record that no row
// names is byte for byte the old one. CSV that reads without an error reads
// back to the same fields after it is written out again.

#include "platform/core/Charset.h"
#include "roster/MonsterFile.h"
#include "roster/FileLayout.h"
#include "tests/scratch/ScratchFolder.h"
#include "vmobs/Columns.h"
#include "vmobs/CsvReader.h"
#include "vmobs/Export.h"
#include "vmobs/Import.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_vmobs_import: %s\n", what);
        std::abort();
    }
}

// A scratch folder of its own, removed when the run ends.
class Scratch {
public:
    std::string File() const { return dir_.File(MonsterFile); }
    int Entries() const { return int(dir_.Names().size()); }

private:
    ScratchFolder dir_{"vmobs-fuzz-"};
};

// The file that every import starts from: slack everywhere, negative numbers,
// numbers above what the editor keeps, length bytes above the capacity.
const FileImage& BaseImage()
{
    static const FileImage image = [] {
        FileImage bytes;
        std::uint32_t state = 2463534242u;
        for (auto& b : bytes) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            b = static_cast<unsigned char>(state);
        }
        return bytes;
    }();
    return image;
}

std::vector<unsigned char> ReadFile(const std::string& path)
{
    std::vector<unsigned char> bytes(MonsterFileSize + 1);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    Check(fd >= 0, "cannot open the monster file");
    std::size_t done = 0;
    for (ssize_t n; done < bytes.size() && (n = ::read(fd, bytes.data() + done, bytes.size() - done)) > 0;)
        done += std::size_t(n);
    ::close(fd);
    bytes.resize(done);
    return bytes;
}

void WriteFile(const std::string& path, const FileImage& image)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    Check(fd >= 0 && ::write(fd, image.data(), image.size()) == ssize_t(image.size()) && ::close(fd) == 0,
          "cannot write the monster file");
}

std::string Bytes1252(const std::string& utf8)
{
    std::u32string codes;
    Check(DecodeUtf8(utf8, codes), "an accepted text is not valid UTF-8");
    std::string bytes;
    for (char32_t code : codes) {
        const int byte = ByteOfCodePoint(code);
        Check(byte >= 0, "an accepted text has a character outside Windows-1252");
        bytes.push_back(char(byte));
    }
    return bytes;
}

void CheckImported(const std::vector<unsigned char>& saved, const std::vector<ImportRow>& rows)
{
    Check(saved.size() == MonsterFileSize, "the saved file is not 31,309 bytes");
    TMonsterRoster monsters;
    DecodeRoster(monsters, saved);
    std::set<int> named;
    for (const ImportRow& row : rows) {
        int number = 0;
        for (const ImportCell& cell : row.cells)
            if (cell.column->kind == ColumnKind::Number)
                number = std::stoi(cell.text);
        Check(number >= 1 && number <= MonsterCount && named.insert(number).second, "an accepted row has a bad number");
        for (const ImportCell& cell : row.cells) {
            if (cell.column->kind == ColumnKind::Stat)
                Check(monsters[number].*cell.column->member == std::stoll(cell.text),
                      "a number does not read back as imported");
            else if (cell.column->kind == ColumnKind::Text)
                Check(TextOf(monsters[number], *cell.column) == Bytes1252(cell.text), "a text does not read back as imported");
        }
    }
    for (int n = 1; n <= MonsterCount; ++n) {
        const std::size_t at = std::size_t(n - 1) * RecordSize;
        if (!named.contains(n))
            Check(std::memcmp(saved.data() + at, BaseImage().data() + at, RecordSize) == 0,
                  "a record that no row names has changed");
    }
}

// Fields read, written out again and read back are the same fields.
void CheckCsvRewrite(std::string_view input, char separator)
{
    std::vector<std::vector<std::string>> first, second;
    try {
        CsvReader reader(input, separator);
        for (CsvRecord record; reader.Next(record);)
            first.push_back(record.fields);
    } catch (const ECsvError&) {
        return;
    }
    if (separator != ',')
        return;
    std::string rewritten;
    for (const auto& fields : first) {
        for (std::size_t i = 0; i < fields.size(); ++i)
            rewritten += (i ? "," : "") + CsvField(fields[i]);
        rewritten += "\r\n";
    }
    CsvReader again(rewritten);
    for (CsvRecord record; again.Next(record);)
        second.push_back(record.fields);
    // A lone empty field written out is a blank line, which reads back as one.
    Check(first == second, "CSV written out again reads back differently");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const Scratch scratch;
    if (size == 0)
        return 0;
    ImportOptions options;
    options.format = data[0] & 1 ? TableFormat::Json : TableFormat::Csv;
    options.encoding = data[0] & 2 ? TextEncoding::Windows1252 : TextEncoding::Utf8;
    constexpr char Separators[] = {0, ',', ';', '\t'};
    options.separator = Separators[(data[0] >> 2) & 3];
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    if (options.format == TableFormat::Csv && options.encoding == TextEncoding::Utf8)
        CheckCsvRewrite(input, options.separator ? options.separator : SeparatorOfHeader(WithoutBom(input)));

    WriteFile(scratch.File(), BaseImage());
    const FileImport report = ImportIntoFile(scratch.File(), input, InputIdentity{}, options);
    const std::vector<unsigned char> saved = ReadFile(scratch.File());
    Check(scratch.Entries() == 1, "a file is left beside the monster file");
    const bool unchanged = saved.size() == MonsterFileSize && std::memcmp(saved.data(), BaseImage().data(), MonsterFileSize) == 0;
    if (!report.problems.empty() || !report.written) {
        Check(unchanged, "the monster file changed although nothing was written");
        Check(report.problems.empty() || (report.changedFields == 0 && !report.written), "a refused import reports changes");
        return 0;
    }
    CheckImported(saved, ReadImportRows(input, options).rows);
    return 0;
}
