#include "roster/TempFile.h"

#include "platform/Errors.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A name beside target that no other save of this or another running copy
// uses: ".<name>.<process>-<serial>.tmp". A name left by a crashed copy is
// skipped.
std::string CandidateName(const std::string& target, unsigned serial)
{
    static const long process = long(::getpid());
    const auto slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    return dir + "." + base + "." + std::to_string(process) + "-" + std::to_string(serial) + ".tmp";
}

// Makes the rename itself durable, so that a power cut after a save cannot
// bring the old file back. The new contents are already in place whatever
// happens here, so a directory that cannot be flushed is no failure.
void SyncDirectoryOf(const std::string& target)
{
    const auto slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

TempFile::TempFile(const std::string& target)
{
    static unsigned serial = 0;
    constexpr int Attempts = 100;
    for (int attempt = 1;; ++attempt) {
        path_ = CandidateName(target, serial++);
        try {
            file_ = FileDescriptor::Open(path_, O_WRONLY | O_CREAT | O_EXCL, 0666);
            return;
        } catch (const EInOutError& e) {
            if (e.ErrorCode() != EEXIST || attempt == Attempts)
                throw;
        }
    }
}

TempFile::~TempFile()
{
    if (!committed_)
        ::unlink(path_.c_str());
}

void TempFile::CommitOver(const std::string& target)
{
    file_.Close();
    if (std::rename(path_.c_str(), target.c_str()) != 0)
        throw EInOutError(errno);
    committed_ = true;
    SyncDirectoryOf(target);
}
