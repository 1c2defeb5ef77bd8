#include "platform/win32/PictureFile.h"

#include "platform/core/RawPixels.h"
#include "platform/win32/Dpi.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The formats of the raw files (those of the toolkit that paints them).
constexpr std::uint32_t OpaqueFormat = 4;         // 0xffRRGGBB
constexpr std::uint32_t AlphaFormat = 5;          // 0xAARRGGBB
constexpr std::uint32_t PremultipliedFormat = 6;  // premultiplied 0xAARRGGBB

// A raw file's pixels, where they lie, once its header has been checked.
struct RawPixels {
    const unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    std::uint32_t format = 0;
};

RawPixels RawOf(std::string_view bytes)
{
    RawPixelsHeader header{};
    if (bytes.size() < sizeof header)
        return {};
    std::memcpy(&header, bytes.data(), sizeof header);
    const bool known = header.format == OpaqueFormat || header.format == AlphaFormat
        || header.format == PremultipliedFormat;
    if (std::memcmp(header.magic, RawPixelsMagic, sizeof header.magic) != 0 || !known || header.width == 0
        || header.height == 0 || header.width > 16384 || header.height > 16384
        || bytes.size() != sizeof header + std::size_t(header.width) * 4 * header.height)
        return {};
    return {reinterpret_cast<const unsigned char*>(bytes.data()) + sizeof header, int(header.width),
            int(header.height), header.format};
}

// A DIB section of 32 bits, top-down, and where its pixels lie.
// Null when Windows cannot make it (out of memory): the picture is then not
// shown, as a picture that cannot be read is not.
ScopedGdiObject<HBITMAP> NewDib(int width, int height, unsigned char*& pixels)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = LONG(width);
    info.bmiHeader.biHeight = -LONG(height);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    ScopedGdiObject<HBITMAP> bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    pixels = static_cast<unsigned char*>(bits);
    if (!bits)
        return {};
    return bitmap;
}

// The pixels as the system blends them: alpha premultiplied.
void Premultiply(unsigned char* pixels, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        unsigned char* p = pixels + i * 4;
        for (int c = 0; c < 3; ++c)
            p[c] = static_cast<unsigned char>(p[c] * p[3] / 255);
    }
}

DibPicture DibOf(const RawPixels& raw)
{
    if (!raw.pixels)
        return {};
    unsigned char* out = nullptr;
    ScopedGdiObject<HBITMAP> bitmap = NewDib(raw.width, raw.height, out);
    if (!bitmap)
        return {};
    // Both keep 32-bit pixels as blue, green, red, alpha bytes, row by row.
    const std::size_t count = std::size_t(raw.width) * raw.height;
    std::memcpy(out, raw.pixels, count * 4);
    if (raw.format == AlphaFormat)
        Premultiply(out, count);
    return {std::move(bitmap), raw.width, raw.height, raw.format != OpaqueFormat};
}

DibPicture DibOf(std::string_view bytes)
{
    return DibOf(RawOf(bytes));
}

// Which source pixels make up each of `to` pixels resampled from `from`,
// and how much of it each covers (the mean over the area).
struct Span {
    int first = 0;
    std::vector<float> weights;
};

std::vector<Span> Spans(int from, int to)
{
    std::vector<Span> result(static_cast<std::size_t>(to));
    const double step = double(from) / to;
    for (int i = 0; i < to; ++i) {
        const double begin = i * step;
        const double end = (i + 1) * step;
        Span& span = result[std::size_t(i)];
        span.first = int(begin);
        for (int s = span.first; s < from && s < end; ++s)
            span.weights.push_back(float((std::min(end, s + 1.0) - std::max(begin, double(s))) / step));
    }
    return result;
}

// The picture resampled to width x height, each pixel the mean of the area
// of the source that it covers (in premultiplied alpha, so that no colour
// of a transparent pixel bleeds into its neighbours).
DibPicture Resampled(const RawPixels& raw, int width, int height)
{
    if (!raw.pixels || width <= 0 || height <= 0)
        return {};
    const std::size_t count = std::size_t(raw.width) * raw.height;
    std::vector<unsigned char> source(raw.pixels, raw.pixels + count * 4);
    if (raw.format == AlphaFormat)
        Premultiply(source.data(), count);
    const std::vector<Span> across = Spans(raw.width, width);
    const std::vector<Span> down = Spans(raw.height, height);
    // Rows first: each source row resampled to the new width.
    std::vector<float> rows(std::size_t(width) * raw.height * 4);
    for (int y = 0; y < raw.height; ++y) {
        const unsigned char* in = source.data() + std::size_t(y) * raw.width * 4;
        float* out = rows.data() + std::size_t(y) * width * 4;
        for (int x = 0; x < width; ++x) {
            const Span& span = across[std::size_t(x)];
            for (std::size_t k = 0; k < span.weights.size(); ++k)
                for (int c = 0; c < 4; ++c)
                    out[x * 4 + c] += span.weights[k] * in[(span.first + int(k)) * 4 + c];
        }
    }
    unsigned char* out = nullptr;
    ScopedGdiObject<HBITMAP> bitmap = NewDib(width, height, out);
    if (!bitmap)
        return {};
    for (int y = 0; y < height; ++y) {
        const Span& span = down[std::size_t(y)];
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 4; ++c) {
                float sum = 0;
                for (std::size_t k = 0; k < span.weights.size(); ++k)
                    sum += span.weights[k] * rows[(std::size_t(span.first + int(k)) * width + x) * 4 + c];
                out[(std::size_t(y) * width + x) * 4 + c] =
                    static_cast<unsigned char>(std::clamp(int(sum + 0.5f), 0, 255));
            }
        }
    }
    return {std::move(bitmap), width, height, raw.format != OpaqueFormat};
}

} // namespace

DibPicture PictureOf(const PixelPicture& picture, int dpi)
{
    const RawPixels normal = RawOf(picture.pixels);
    if (dpi == LayoutDpi || !normal.pixels)
        return DibOf(normal);
    const int width = ScaledLength(normal.width, dpi);
    const int height = ScaledLength(normal.height, dpi);
    RawPixels source = normal;
    if (dpi >= DenseDpi)
        if (const RawPixels dense = RawOf(picture.dense); dense.pixels)
            source = dense;
    if (source.width == width && source.height == height)
        return DibOf(source);
    return Resampled(source, width, height);
}

namespace {

std::vector<std::string_view>& KeptIcons()
{
    static std::vector<std::string_view> icons;
    return icons;
}

} // namespace

void KeepIcons(std::span<const std::string_view> sizes)
{
    KeptIcons().assign(sizes.begin(), sizes.end());
}

ScopedIcon IconOf(int size)
{
    std::string_view pixels;
    for (std::string_view icon : KeptIcons())
        if (const RawPixels raw = RawOf(icon); raw.pixels && raw.width == size && raw.height == size)
            pixels = icon;
    const DibPicture colour = DibOf(pixels);
    if (!colour.bitmap)
        return {};
    const ScopedGdiObject<HBITMAP> mask(CreateBitmap(colour.width, colour.height, 1, 1, nullptr));
    if (!mask)
        return {};
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = colour.bitmap.Get();
    info.hbmMask = mask.Get();
    // The icon holds copies of both bitmaps.
    return ScopedIcon(CreateIconIndirect(&info));
}
