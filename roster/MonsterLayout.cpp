#include "roster/MonsterLayout.h"

#include "roster/MonsterFields.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// A number as the file holds it, least significant byte first.
std::array<unsigned char, 4> LittleEndian(std::int32_t value)
{
    std::array<unsigned char, 4> bytes;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(bytes.data(), &value, 4);
    } else {
        for (int i = 0; i < 4; ++i)
            bytes[std::size_t(i)] = static_cast<unsigned char>(std::uint32_t(value) >> (8 * i));
    }
    return bytes;
}

std::int32_t FromLittleEndian(const std::array<unsigned char, 4>& bytes)
{
    std::int32_t value;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&value, bytes.data(), 4);
    } else {
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits |= std::uint32_t(bytes[std::size_t(i)]) << (8 * i);
        value = std::int32_t(bits);
    }
    return value;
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

    // A number cut by the end of the file keeps its high-order bytes.
    void operator()(TField, std::int32_t& number)
    {
        auto bytes = LittleEndian(number);
        Take(bytes.data(), bytes.size());
        number = FromLittleEndian(bytes);
    }

    template <int Capacity>
    void operator()(TField, ShortString<Capacity>& text)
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

    void operator()(TField, std::int32_t number)
    {
        const auto bytes = LittleEndian(number);
        Put(bytes.data(), bytes.size());
    }

    template <int Capacity>
    void operator()(TField, const ShortString<Capacity>& text)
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

TMonsterImage RosterImage(const TMonsterRoster& monsters)
{
    TMonsterImage image;
    EncodeRoster(monsters, image);
    return image;
}
