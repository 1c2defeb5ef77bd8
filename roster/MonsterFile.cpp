#include "roster/MonsterFile.h"

#include "roster/FileDescriptor.h"
#include "roster/MonsterLayout.h"
#include "roster/SafeWrite.h"

#include <fcntl.h>
#include <span>
#include <sys/stat.h>
#include <unistd.h>

bool MonFileExists(const std::string& fileName) noexcept
{
    if (fileName.empty())
        return false;
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status;
    const bool isFile = ::fstat(fd, &status) == 0 && !S_ISDIR(status.st_mode);
    return ::close(fd) == 0 && isFile;
}

void LoadRoster(TMonsterRoster& monsters, const std::string& fileName)
{
    auto file = FileDescriptor::Open(fileName, O_RDONLY);
    TMonsterImage image;
    const auto count = file.ReadUpTo(image.data(), image.size());
    DecodeRoster(monsters, std::span(image).first(count));
    file.Close();
}

void SaveRoster(const TMonsterRoster& monsters, const std::string& fileName)
{
    TMonsterImage image;
    EncodeRoster(monsters, image);
    WriteFileSafely(fileName, image);
}
