#include "roster/RecoveryCopy.h"

#include "platform/core/Errors.h"
#include "platform/core/FileDescriptor.h"
#include "platform/core/StateFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <utility>

namespace {

// FNV-1a, 64 bits: the same name for the same directory in every version of
// the program, which std::hash does not promise.
std::uint64_t Fnv1a(std::span<const unsigned char> bytes)
{
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const unsigned char c : bytes) {
        hash ^= c;
        hash *= 0x100000001b3u;
    }
    return hash;
}

std::uint64_t PathHash(const std::string& path)
{
    return Fnv1a({reinterpret_cast<const unsigned char*>(path.data()), path.size()});
}

// The length of the UTF-8 sequence at text[at] when it is a whole one of a
// character that a file name may show (U+00A0 and up), else 0.
std::size_t ReadableSequence(const std::string& text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    const std::size_t length = lead >= 0xf0 && lead <= 0xf4 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc2 && lead < 0xe0 ? 2 : 0;
    if (length == 0 || at + length > text.size())
        return 0;
    std::uint32_t code = lead & (0x7f >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xc0) != 0x80)
            return 0;
        code = (code << 6) | (byte(at + i) & 0x3f);
    }
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    const bool surrogate = code >= 0xd800 && code <= 0xdfff;
    if (overlong || surrogate || code > 0x10ffff || code < 0xa0 || code == 0xfeff)
        return 0;
    return length;
}

// The last part of the directory's path, as far as it is safe and short in
// a file name: for a person looking into the directory of the copies.
// Letters of any script stay as they are (asciiOnly: as earlier versions
// named their copy, with "_" for each byte of them); a character cut by the
// length limit goes whole.
std::string ReadablePart(const std::string& directory, bool asciiOnly = false)
{
    constexpr std::size_t MaxLength = 40;  // bytes
    const std::string last = directory.substr(directory.find_last_of(PathSeparators()) + 1);
    std::string part;
    for (std::size_t at = 0; at < last.size();) {
        const unsigned char c = static_cast<unsigned char>(last[at]);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
                           || c == '_' || c == '.';
        const std::size_t sequence = plain ? 1 : asciiOnly ? 0 : ReadableSequence(last, at);
        const std::size_t length = sequence ? sequence : 1;
        if (part.size() + length > MaxLength)
            break;
        part += sequence ? last.substr(at, sequence) : std::string(1, '_');
        at += length;
    }
    if (!part.empty() && part[0] == '.')
        part[0] = '_';  // no hidden file
    return part;
}

// A name of this game directory's copies: the stem and ".dat" (an earlier
// version's one copy) or the stem, ".", a tag of digits and "-", and suffix.
// Returns the tag ("" for the earlier version's name), or nothing.
std::optional<std::string> TagOf(const std::string& name, const std::string& stem, const std::string& suffix)
{
    if (name == stem + suffix)
        return std::string();
    if (name.size() <= stem.size() + 1 + suffix.size() || name.compare(0, stem.size() + 1, stem + ".") != 0
        || !name.ends_with(suffix))
        return std::nullopt;
    const std::string tag = name.substr(stem.size() + 1, name.size() - stem.size() - 1 - suffix.size());
    if (tag.find_first_not_of("0123456789-") != std::string::npos || tag[0] == '-')
        return std::nullopt;
    return tag;
}

// --- the record of what the session had read --------------------------------

constexpr unsigned char Magic[8] = {'V', 'M', 'R', 'E', 'A', 'D', '0', '1'};

void PutNumber(std::vector<unsigned char>& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

std::uint64_t GetNumber(std::span<const unsigned char> bytes, std::size_t& at, int count)
{
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value |= std::uint64_t(bytes[at + std::size_t(i)]) << (8 * i);
    at += std::size_t(count);
    return value;
}

constexpr std::size_t RecordHead = sizeof Magic + 2 + 5 * 8 + 4;
constexpr std::size_t CheckSize = 8;


}  // namespace

// --- where the copies lie ----------------------------------------------------

std::string CurrentGameDirectory()
{
    return CurrentFolder();
}

std::string RecoveryDirectory()
{
    return UserStateFolder("monedit");
}

namespace {

std::string CopyStem(const std::string& gameDirectory, bool asciiOnly)
{
    if (!IsAbsolutePath(gameDirectory.c_str()))
        return {};
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(PathHash(gameDirectory)));
    const std::string part = ReadablePart(gameDirectory, asciiOnly);
    return (part.empty() ? "" : part + "-") + hash;
}

}  // namespace

std::string RecoveryCopyStem(const std::string& gameDirectory)
{
    return CopyStem(gameDirectory, false);
}

// --- a copy's bytes ----------------------------------------------------------

std::vector<unsigned char> EncodeRecoveryCopy(const RecoveryContents& contents)
{
    std::vector<unsigned char> out(contents.roster.begin(), contents.roster.end());
    if (!contents.read)
        return out;
    const RosterLoad& read = *contents.read;
    out.insert(out.end(), std::begin(Magic), std::end(Magic));
    out.push_back(static_cast<unsigned char>(read.state));
    out.push_back(static_cast<unsigned char>(read.seen.state));
    const FileIdentity& id = read.seen.identity;
    for (const std::uint64_t value : {id.device, id.inode, std::uint64_t(id.size), std::uint64_t(id.modifiedSeconds),
                                      std::uint64_t(id.modifiedNanoseconds)})
        PutNumber(out, value, 8);
    PutNumber(out, read.seen.contents.size(), 4);
    out.insert(out.end(), read.seen.contents.begin(), read.seen.contents.end());
    PutNumber(out, Fnv1a(out), 8);
    return out;
}

std::optional<RecoveryContents> DecodeRecoveryCopy(std::span<const unsigned char> bytes)
{
    if (bytes.size() < MonsterFileSize)
        return std::nullopt;
    RecoveryContents contents;
    std::copy_n(bytes.begin(), MonsterFileSize, contents.roster.begin());
    if (bytes.size() == MonsterFileSize)
        return contents;
    if (bytes.size() < MonsterFileSize + RecordHead + CheckSize
        || !std::equal(std::begin(Magic), std::end(Magic), bytes.begin() + MonsterFileSize))
        return std::nullopt;
    std::size_t at = MonsterFileSize + sizeof Magic;
    const unsigned state = bytes[at++];
    const unsigned seen = bytes[at++];
    if (state > unsigned(LoadState::Unreadable) || seen > unsigned(FileSnapshot::Kind::Read))
        return std::nullopt;
    RosterLoad read;
    read.state = static_cast<LoadState>(state);
    read.seen.state = static_cast<FileSnapshot::Kind>(seen);
    FileIdentity& id = read.seen.identity;
    id.device = GetNumber(bytes, at, 8);
    id.inode = GetNumber(bytes, at, 8);
    id.size = std::int64_t(GetNumber(bytes, at, 8));
    id.modifiedSeconds = std::int64_t(GetNumber(bytes, at, 8));
    id.modifiedNanoseconds = std::int64_t(GetNumber(bytes, at, 8));
    const std::uint64_t length = GetNumber(bytes, at, 4);
    if (length > MonsterFileSize || bytes.size() != at + length + CheckSize)
        return std::nullopt;
    read.seen.contents.assign(bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(at + length));
    at += length;
    if (GetNumber(bytes, at, 8) != Fnv1a(bytes.first(bytes.size() - CheckSize)))
        return std::nullopt;
    contents.read = std::move(read);
    return contents;
}

// --- one editor's copies -----------------------------------------------------

struct RecoveryCopies::Impl {
    std::string directory;
    std::string stem;
    std::string earlierName;  // an earlier version's one copy
    std::string refusal;
    std::optional<PrivateFolder> folder;
    bool checked = false;

    std::string ownTag;  // empty: no copy of its own yet
    HeldLock ownLock;
    std::string leftName;  // the copy taken, while it is held
    std::string leftLockName;
    HeldLock leftLock;

    // Opens and checks the directory once; refusal says why it is not used.
    bool Ready(bool create)
    {
        if (!refusal.empty() || !folder)
            return false;
        if (checked && folder->Present())
            return true;
        const std::string why = folder->Check(create);
        checked = true;
        if (!why.empty())
            refusal = directory + " " + why;
        return refusal.empty() && folder->Present();
    }

    std::string Name(const std::string& tag, const char* suffix) const
    {
        return tag.empty() ? stem + suffix : stem + "." + tag + suffix;
    }
};

RecoveryCopies::RecoveryCopies(const std::string& gameDirectory) : impl_(std::make_unique<Impl>())
{
    impl_->directory = RecoveryDirectory();
    impl_->stem = RecoveryCopyStem(gameDirectory);
    impl_->earlierName = CopyStem(gameDirectory, true) + ".dat";
    if (impl_->directory.empty())
        impl_->refusal = "there is no home folder to keep it in";
    else if (impl_->stem.empty())
        impl_->refusal = "the path of the game folder is unknown";
    else
        impl_->folder.emplace(impl_->directory);
}

RecoveryCopies::~RecoveryCopies() = default;

const std::string& RecoveryCopies::Refusal() const
{
    // A directory that is not there yet is checked when it is read or made.
    if (impl_->refusal.empty() && !impl_->checked) {
        try {
            impl_->Ready(false);
        } catch (const EInOutError& error) {
            impl_->refusal = impl_->directory + ": " + error.what();
        }
    }
    return impl_->refusal;
}

const std::string& RecoveryCopies::Directory() const
{
    return impl_->directory;
}

std::optional<RecoveryContents> RecoveryCopies::TakeLeftCopy(std::vector<SetAsideCopy>& keptAside)
{
    ReleaseLeftCopy();
    if (!Refusal().empty() || !impl_->Ready(false))
        return std::nullopt;
    const PrivateFolder& folder = *impl_->folder;
    struct Candidate {
        std::string name;
        std::string lockName;
        std::int64_t modified;
        RecoveryContents contents;
    };
    std::optional<Candidate> newest;
    HeldLock newestLock;
    for (const std::string& name : folder.Names()) {
        const auto tag = name == impl_->earlierName ? std::optional<std::string>(std::string())
                                                    : TagOf(name, impl_->stem, ".dat");
        if (!tag || (!impl_->ownTag.empty() && *tag == impl_->ownTag))
            continue;
        const std::string lockName = impl_->Name(*tag, ".lock");
        HeldLock lock;
        if (!tag->empty()) {
            const LockTry held = folder.TryLock(lockName, lock);
            if (held == LockTry::HeldElsewhere)
                continue;  // its editor runs, or another has taken it
            // Its lock went with its editor (on Windows, always): made anew,
            // so that no other start offers it meanwhile.
            try {
                if (held == LockTry::NoLockFile && !folder.MakeLock(lockName, lock))
                    continue;
            } catch (const EInOutError&) {
                continue;
            }
        }
        std::vector<unsigned char> bytes;
        std::int64_t modified = 0;
        bool readable = false;
        std::exception_ptr problem;
        try {
            FileDescriptor file = folder.Open(name);
            const FileStatus status = file.Status();
            modified = std::int64_t(status.st_mtim.tv_sec);
            if (S_ISREG(status.st_mode) && status.st_size <= std::int64_t(2 * MonsterFileSize + RecordHead + CheckSize)) {
                bytes.resize(std::size_t(status.st_size) + 1);
                bytes.resize(file.ReadUpTo(bytes.data(), bytes.size()));
                readable = true;
            }
        } catch (const EInOutError& error) {
            if (error.ErrorCode() == ENOENT)
                continue;  // gone meanwhile
            problem = std::current_exception();
        }
        if (readable && bytes.empty()) {
            folder.Remove(name);  // an earlier version's first write, cut short: it held nothing
            continue;
        }
        auto contents = readable ? DecodeRecoveryCopy(bytes) : std::nullopt;
        if (!contents) {
            std::string aside;
            for (int n = 1; n <= 100 && aside.empty(); ++n) {
                const std::string candidate = name + ".damaged" + (n == 1 ? "" : "-" + std::to_string(n));
                if (folder.Rename(name, candidate))
                    aside = folder.Path(candidate);
            }
            keptAside.push_back({aside.empty() ? folder.Path(name) : aside, !aside.empty(), problem});
            continue;
        }
        if (newest && newest->modified >= modified)
            continue;
        newest = Candidate{name, tag->empty() ? std::string() : lockName, modified, std::move(*contents)};
        newestLock = std::move(lock);
    }
    RemoveLeftovers();
    if (!newest)
        return std::nullopt;
    impl_->leftName = newest->name;
    impl_->leftLockName = newest->lockName;
    impl_->leftLock = std::move(newestLock);
    return std::move(newest->contents);
}

// What editors that have gone left beside no copy: a lock made just before
// the first write, a new copy that a kill stopped before it took the
// copy's name.
void RecoveryCopies::RemoveLeftovers() noexcept
{
    const PrivateFolder& folder = *impl_->folder;
    const auto gone = [&](const std::string& tag) {
        HeldLock lock;
        return !tag.empty() && tag != impl_->ownTag && folder.TryLock(impl_->Name(tag, ".lock"), lock) != LockTry::HeldElsewhere;
    };
    try {
        for (const std::string& name : folder.Names()) {
            if (const auto tag = TagOf(name, impl_->stem, ".lock"); tag && gone(*tag)) {
                if (!folder.Exists(impl_->Name(*tag, ".dat"))) {
                    HeldLock lock;
                    if (folder.TryLock(name, lock) == LockTry::Taken)
                        folder.RemoveLock(name, lock);
                }
                continue;
            }
            const std::size_t copyEnd = name.find(".dat.");
            if (name.size() < 2 || name[0] != '.' || !name.ends_with(".tmp") || copyEnd == std::string::npos)
                continue;
            if (const auto tag = TagOf(name.substr(1, copyEnd + 3), impl_->stem, ".dat"); tag && gone(*tag))
                folder.Remove(name);
        }
    } catch (...) {
        // Leftovers stay for a later start.
    }
}

void RecoveryCopies::DropLeftCopy() noexcept
{
    if (impl_->leftName.empty())
        return;
    impl_->folder->Remove(impl_->leftName);
    if (!impl_->leftLockName.empty())
        impl_->folder->RemoveLock(impl_->leftLockName, impl_->leftLock);
    impl_->leftName.clear();
    impl_->leftLockName.clear();
    impl_->leftLock = HeldLock();
}

void RecoveryCopies::ReleaseLeftCopy() noexcept
{
    impl_->leftName.clear();
    impl_->leftLockName.clear();
    impl_->leftLock = HeldLock();
}

void RecoveryCopies::Write(const RecoveryContents& contents)
{
    if (!impl_->refusal.empty())
        throw EInOutError::Worded(EACCES, impl_->refusal);
    if (!impl_->Ready(true))
        throw EInOutError::Worded(EACCES, impl_->refusal.empty() ? impl_->directory + " cannot be made" : impl_->refusal);
    const PrivateFolder& folder = *impl_->folder;
    if (impl_->ownTag.empty()) {
        const std::string pid = std::to_string(ProcessNumber());
        for (int n = 0; impl_->ownTag.empty(); ++n) {
            const std::string tag = n == 0 ? pid : pid + "-" + RandomDigits();
            // A tag of its own: neither a lock nor a copy of an editor that
            // had the same process number before.
            if (folder.MakeLock(impl_->Name(tag, ".lock"), impl_->ownLock)) {
                if (!folder.Exists(impl_->Name(tag, ".dat")))
                    impl_->ownTag = tag;
                else
                    folder.RemoveLock(impl_->Name(tag, ".lock"), impl_->ownLock);
            }
            if (impl_->ownTag.empty() && n == 20)
                throw EInOutError(EEXIST);
        }
    }
    folder.Write(impl_->Name(impl_->ownTag, ".dat"), EncodeRecoveryCopy(contents));
}

std::string RecoveryCopies::OwnPath() const
{
    return impl_->ownTag.empty() ? std::string() : impl_->folder->Path(impl_->Name(impl_->ownTag, ".dat"));
}

void RecoveryCopies::RemoveOwn() noexcept
{
    if (impl_->ownTag.empty())
        return;
    impl_->folder->Remove(impl_->Name(impl_->ownTag, ".dat"));
    impl_->folder->RemoveLock(impl_->Name(impl_->ownTag, ".lock"), impl_->ownLock);
    impl_->ownTag.clear();
}
