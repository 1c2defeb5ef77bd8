#include "roster/MonsterLayout.h"

#include <algorithm>
#include <cstring>

namespace {

// The fields of a record in file order; visit is called once for each.
template <class Record, class Visit>
void ForEachField(Record& monster, Visit&& visit)
{
    visit(monster.Name);
    visit(monster.Strength);
    visit(monster.Gold);
    visit(monster.Weapon);
    visit(monster.ExpPoints);
    visit(monster.HitPoints);
    visit(monster.Death);
}

void PutLittleEndian(std::int32_t value, unsigned char* bytes)
{
    const auto bits = std::uint32_t(value);
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
}

std::int32_t GetLittleEndian(const unsigned char* bytes)
{
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= std::uint32_t(bytes[i]) << (8 * i);
    return std::int32_t(bits);
}

// Hands out the bytes of a file front to back; at the end it hands out fewer
// bytes than asked, then none.
class ByteSource {
public:
    explicit ByteSource(std::span<const unsigned char> bytes) : bytes_(bytes) {}

    void Take(void* field, std::size_t size)
    {
        const auto n = std::min(size, bytes_.size() - pos_);
        if (n > 0)
            std::memcpy(field, bytes_.data() + pos_, n);
        pos_ += n;
    }

    void operator()(std::int32_t& number)
    {
        unsigned char bytes[4];
        PutLittleEndian(number, bytes);
        Take(bytes, sizeof bytes);
        number = GetLittleEndian(bytes);
    }

    template <int Capacity>
    void operator()(ShortString<Capacity>& text)
    {
        Take(&text.length, 1);
        Take(text.chars.data(), Capacity);
    }

private:
    std::span<const unsigned char> bytes_;
    std::size_t pos_ = 0;
};

// Lays fields down one after the other into a file image.
class ByteSink {
public:
    explicit ByteSink(unsigned char* image) : out_(image) {}

    void Put(const void* field, std::size_t size)
    {
        std::memcpy(out_, field, size);
        out_ += size;
    }

    void operator()(std::int32_t number)
    {
        PutLittleEndian(number, out_);
        out_ += 4;
    }

    template <int Capacity>
    void operator()(const ShortString<Capacity>& text)
    {
        Put(&text.length, 1);
        Put(text.chars.data(), Capacity);
    }

private:
    unsigned char* out_;
};

} // namespace

void DecodeRoster(TMonsterRoster& monsters, std::span<const unsigned char> bytes)
{
    ByteSource source(bytes.first(std::min(bytes.size(), MonsterFileSize)));
    for (int n = 1; n <= MonsterCount; ++n)
        ForEachField(monsters[n], source);
}

void EncodeRoster(const TMonsterRoster& monsters, std::span<unsigned char, MonsterFileSize> image)
{
    ByteSink sink(image.data());
    for (int n = 1; n <= MonsterCount; ++n)
        ForEachField(monsters[n], sink);
}
