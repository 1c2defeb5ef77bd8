#pragma once
// The raw pixel files (".pixels") in which the program's 1x pictures are
// stored: a short header and the rows as Qt keeps them in memory. The art
// generator writes them at build time; the layer reads them (PictureFile).

#include <cstdint>
#include <string_view>

// The header of a ".pixels" file, in the byte order of the machine that
// built it (the pictures are made at build time, beside the program).
struct RawPixelsHeader {
    char magic[4];            // RawPixelsMagic
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t format;     // a 32-bit QImage::Format
};
inline constexpr char RawPixelsMagic[4] = {'P', 'I', 'X', '1'};
inline constexpr char RawPixelsSuffix[] = "pixels";

// A picture as the window layer takes it, from whoever holds the program's
// pictures: the bytes of its ".pixels" file, and those of the same picture
// painted at twice the size, for high-density screens, as raw pixels too or
// as a PNG (empty: none). The bytes stay where they lie for as long as the
// program runs.
struct PixelPicture {
    std::string_view pixels;
    std::string_view dense;
};
