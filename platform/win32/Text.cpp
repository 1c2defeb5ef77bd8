/*
 * Converts texts, font specs and raw pixel data into Win32 strings and GDI handles. Text passes
 * through the charset functions one unit at a time, so its length stays the same. Fonts come from
 * a cache that lives as long as the program, whereas bitmaps and icons are made anew on each call.
 * Pictures and icons share one path, which checks the raw data, copies it into a DIB section and
 * premultiplies its alpha where needed.
 */
#include "platform/win32/Text.h"

#include "art/ArtData.h"
#include "platform/core/Charset.h"
#include "platform/core/RawPixels.h"

#include <cstring>
#include <map>
#include <tuple>

std::wstring WideOfBytes(std::string_view bytes)
{
    std::wstring text;
    text.reserve(bytes.size());
    for (char byte : bytes)
        text.push_back(wchar_t(CodePointOfByte(static_cast<unsigned char>(byte))));
    return text;
}

std::string BytesOfWide(std::wstring_view text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (wchar_t ch : text) {
        const int byte = ByteOfCodePoint(char32_t(ch));
        // A negative result marks a character that has no byte in the code page.
        bytes.push_back(byte < 0 ? '?' : static_cast<char>(byte));
    }
    return bytes;
}

HFONT FontOf(const FontSpec& font)
{
    using Key = std::tuple<std::string, int, bool, bool, bool, bool>;
    // Handles are shared by all callers with an equal spec, so no caller may delete one. The key
    // must hold every field that CreateFontW is given, or two different specs would get the same
    // font.
    static std::map<Key, HFONT> fonts;
    const Key key{font.family, font.pixelHeight, font.bold, font.italic, font.underline, font.fixedPitch};
    if (const auto found = fonts.find(key); found != fonts.end())
        return found->second;
    // A negative height is the characters' own height, as the layout gives it.
    HFONT made = CreateFontW(-font.pixelHeight, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, font.italic,
                             font.underline, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, (font.fixedPitch ? FIXED_PITCH : DEFAULT_PITCH) | FF_DONTCARE,
                             WideOfBytes(font.family).c_str());
    fonts.emplace(key, made);
    return made;
}

FontSpec DefaultFont()
{
    FontSpec font;
    font.family = "MS Sans Serif";
    font.pixelHeight = 11;
    return font;
}

namespace {

// The formats of the raw files (those of the toolkit that paints them).
constexpr std::uint32_t OpaqueFormat = 4;         // 0xffRRGGBB
constexpr std::uint32_t AlphaFormat = 5;          // 0xAARRGGBB
constexpr std::uint32_t PremultipliedFormat = 6;  // premultiplied 0xAARRGGBB

DibPicture dibOf(std::string_view bytes)
{
    RawPixelsHeader header{};
    if (bytes.size() < sizeof header)
        return {};
    // Copied out because the bytes need not be aligned for the header's type.
    std::memcpy(&header, bytes.data(), sizeof header);
    const bool known = header.format == OpaqueFormat || header.format == AlphaFormat
        || header.format == PremultipliedFormat;
    // The size must match exactly: a picture of 2 by 3 needs the header plus 24 bytes. The limit
    // of 16384 a side keeps the product at 2^30 or less, so it cannot overflow even a 32-bit
    // size_t.
    if (std::memcmp(header.magic, RawPixelsMagic, sizeof header.magic) != 0 || !known || header.width == 0
        || header.height == 0 || header.width > 16384 || header.height > 16384
        || bytes.size() != sizeof header + std::size_t(header.width) * 4 * header.height)
        return {};
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = LONG(header.width);
    // A negative height puts the top row first, which lets the rows be copied in one block.
    info.bmiHeader.biHeight = -LONG(header.height);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap)
        return {};
    // Both keep 32-bit pixels as blue, green, red, alpha bytes, row by row.
    const std::size_t count = std::size_t(header.width) * header.height;
    auto* out = static_cast<unsigned char*>(bits);
    std::memcpy(out, bytes.data() + sizeof header, count * 4);
    // Blending in GDI expects colours already multiplied by their alpha. A channel of 200 with
    // alpha 128 becomes 200 * 128 / 255 = 100; the alpha byte itself stays as it is.
    if (header.format == AlphaFormat) {
        for (std::size_t i = 0; i < count; ++i) {
            unsigned char* p = out + i * 4;
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<unsigned char>(p[c] * p[3] / 255);
        }
    }
    // Alpha is true for the premultiplied format too, which was copied unchanged.
    return {bitmap, int(header.width), int(header.height), header.format != OpaqueFormat};
}

} // namespace

DibPicture PictureOf(ArtPicture picture)
{
    return dibOf(RawArtPixels(picture));
}

HICON IconOf(int size)
{
    const DibPicture colour = dibOf(RawIconPixels(size));
    if (!colour.bitmap)
        return nullptr;
    HBITMAP mask = CreateBitmap(colour.width, colour.height, 1, 1, nullptr);
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = colour.bitmap;
    info.hbmMask = mask;
    HICON icon = CreateIconIndirect(&info);
    // CreateIconIndirect copies both bitmaps, so they are deleted here whether or not the icon was
    // made. The icon itself is left to the caller.
    DeleteObject(mask);
    DeleteObject(colour.bitmap);
    return icon;
}
