#include "vmobs/MonsterSource.h"

#include "platform/core/Errors.h"
#include "roster/MonsterFile.h"
#include "roster/StockMonsters.h"

#include <cerrno>
#include <sys/stat.h>

TMonsterRoster StockRoster()
{
    TMonsterRoster monsters;
    for (int n = 1; n <= MonsterCount; ++n)
        LoadDefaultMonster(n, monsters);
    return monsters;
}

TMonsterSource ReadMonsterSource(const std::string& fileName, Missing missing)
{
    TMonsterSource source;
    struct stat status;
    if (::stat(fileName.c_str(), &status) != 0) {
        if (errno == ENOENT && missing == Missing::MeansStock) {
            source.Monsters = StockRoster();
            source.Stock = true;
            return source;
        }
        throw EInOutError(errno);
    }
    if (S_ISDIR(status.st_mode))
        throw EInOutError(EISDIR);
    LoadRoster(source.Monsters, fileName);
    source.FileSize = std::uint64_t(status.st_size);
    return source;
}
