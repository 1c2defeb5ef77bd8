#include "platform/win32/Text.h"

#include "platform/core/Charset.h"
#include "platform/core/RawPixels.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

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

namespace {

template <typename Function>
Function* user32Function(const char* name)
{
    static const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32 ? reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(user32, name))) : nullptr;
}

} // namespace

void DeclareDpiAwareness()
{
    static const bool declared = [] {
        // Declared already, by the program's manifest or an earlier call.
        if (IsProcessDPIAware())
            return true;
        // Windows 10 1703 and later: per monitor, version 2 (the frame
        // scaled by Windows as well); older Windows, or where that is
        // refused (Wine 8): the system's DPI.
        using SetContext = BOOL WINAPI(HANDLE);
        constexpr INT_PTR PerMonitorAwareV2 = -4;
        if (auto* setContext = user32Function<SetContext>("SetProcessDpiAwarenessContext"))
            if (setContext(reinterpret_cast<HANDLE>(PerMonitorAwareV2)))
                return true;
        return SetProcessDPIAware() != FALSE;
    }();
    (void)declared;
}

int DpiOf(HWND window)
{
    using ForWindow = UINT WINAPI(HWND);
    static auto* forWindow = user32Function<ForWindow>("GetDpiForWindow");
    if (forWindow && window)
        if (const UINT dpi = forWindow(window); dpi > 0)
            return int(dpi);
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : LayoutDpi;
    if (screen)
        ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : LayoutDpi;
}

SIZE FramedSize(int clientWidth, int clientHeight, DWORD style, DWORD exStyle, int dpi)
{
    using AdjustForDpi = BOOL WINAPI(RECT*, DWORD, BOOL, DWORD, UINT);
    static auto* adjustForDpi = user32Function<AdjustForDpi>("AdjustWindowRectExForDpi");
    RECT r{0, 0, clientWidth, clientHeight};
    if (!adjustForDpi || !adjustForDpi(&r, style, FALSE, exStyle, UINT(dpi)))
        AdjustWindowRectEx(&r, style, FALSE, exStyle);
    return {r.right - r.left, r.bottom - r.top};
}

namespace {

// MS Sans Serif and System are bitmap faces of a few sizes only: on a screen
// that scales, the glyphs would keep one of those sizes while the layout
// grows around them. There the outline faces that every Windows has stand in
// for them (Microsoft Sans Serif was drawn as MS Sans Serif's outline twin).
std::string faceAt(const FontSpec& font, int dpi)
{
    if (dpi == LayoutDpi)
        return font.family;
    if (lstrcmpiA(font.family.c_str(), "MS Sans Serif") == 0)
        return "Microsoft Sans Serif";
    if (lstrcmpiA(font.family.c_str(), "System") == 0)
        return font.fixedPitch ? "Courier New" : "Microsoft Sans Serif";
    return font.family;
}

} // namespace

HFONT FontOf(const FontSpec& font, int dpi)
{
    using Key = std::tuple<std::string, int, bool, bool, bool, bool>;
    static std::map<Key, HFONT> fonts;
    // Rounded down: a line of text then fits in the height the layout gave
    // it, scaled (the faces' lines are about 1.2 times their height).
    const int height = font.pixelHeight * dpi / LayoutDpi;
    const std::string face = faceAt(font, dpi);
    const Key key{face, height, font.bold, font.italic, font.underline, font.fixedPitch};
    if (const auto found = fonts.find(key); found != fonts.end())
        return found->second;
    // A negative height is the characters' own height, as the layout gives it.
    HFONT made = CreateFontW(-height, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, font.italic,
                             font.underline, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, (font.fixedPitch ? FIXED_PITCH : DEFAULT_PITCH) | FF_DONTCARE,
                             WideOfBytes(face).c_str());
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

// A raw file's pixels, where they lie, once its header has been checked.
struct RawPixels {
    const unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    std::uint32_t format = 0;
};

RawPixels rawOf(std::string_view bytes)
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
HBITMAP newDib(int width, int height, unsigned char*& pixels)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = LONG(width);
    info.bmiHeader.biHeight = -LONG(height);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    pixels = static_cast<unsigned char*>(bits);
    return bits ? bitmap : nullptr;
}

// The pixels as the system blends them: alpha premultiplied.
void premultiply(unsigned char* pixels, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        unsigned char* p = pixels + i * 4;
        for (int c = 0; c < 3; ++c)
            p[c] = static_cast<unsigned char>(p[c] * p[3] / 255);
    }
}

DibPicture dibOf(const RawPixels& raw)
{
    if (!raw.pixels)
        return {};
    unsigned char* out = nullptr;
    HBITMAP bitmap = newDib(raw.width, raw.height, out);
    if (!bitmap)
        return {};
    // Both keep 32-bit pixels as blue, green, red, alpha bytes, row by row.
    const std::size_t count = std::size_t(raw.width) * raw.height;
    std::memcpy(out, raw.pixels, count * 4);
    if (raw.format == AlphaFormat)
        premultiply(out, count);
    return {bitmap, raw.width, raw.height, raw.format != OpaqueFormat};
}

DibPicture dibOf(std::string_view bytes)
{
    return dibOf(rawOf(bytes));
}

// Which source pixels make up each of `to` pixels resampled from `from`,
// and how much of it each covers (the mean over the area).
struct Span {
    int first = 0;
    std::vector<float> weights;
};

std::vector<Span> spans(int from, int to)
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
DibPicture resampled(const RawPixels& raw, int width, int height)
{
    if (!raw.pixels || width <= 0 || height <= 0)
        return {};
    const std::size_t count = std::size_t(raw.width) * raw.height;
    std::vector<unsigned char> source(raw.pixels, raw.pixels + count * 4);
    if (raw.format == AlphaFormat)
        premultiply(source.data(), count);
    const std::vector<Span> across = spans(raw.width, width);
    const std::vector<Span> down = spans(raw.height, height);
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
    HBITMAP bitmap = newDib(width, height, out);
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
    return {bitmap, width, height, raw.format != OpaqueFormat};
}

} // namespace

DibPicture PictureOf(const PixelPicture& picture, int dpi)
{
    const RawPixels normal = rawOf(picture.pixels);
    if (dpi == LayoutDpi || !normal.pixels)
        return dibOf(normal);
    const int width = ScaledLength(normal.width, dpi);
    const int height = ScaledLength(normal.height, dpi);
    RawPixels source = normal;
    if (dpi >= DenseDpi)
        if (const RawPixels dense = rawOf(picture.dense); dense.pixels)
            source = dense;
    if (source.width == width && source.height == height)
        return dibOf(source);
    return resampled(source, width, height);
}

namespace {

std::vector<std::string_view>& keptIcons()
{
    static std::vector<std::string_view> icons;
    return icons;
}

} // namespace

void KeepIcons(std::span<const std::string_view> sizes)
{
    keptIcons().assign(sizes.begin(), sizes.end());
}

HICON IconOf(int size)
{
    std::string_view pixels;
    for (std::string_view icon : keptIcons())
        if (const RawPixels raw = rawOf(icon); raw.pixels && raw.width == size && raw.height == size)
            pixels = icon;
    const DibPicture colour = dibOf(pixels);
    if (!colour.bitmap)
        return nullptr;
    HBITMAP mask = CreateBitmap(colour.width, colour.height, 1, 1, nullptr);
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = colour.bitmap;
    info.hbmMask = mask;
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(mask);
    DeleteObject(colour.bitmap);
    return icon;
}
