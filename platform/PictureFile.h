#pragma once
// Reading the program's pictures. The pictures shown at 1x are stored as raw
// pixels (".pixels"): a short header and the rows as Qt keeps them in
// memory, so that showing one costs a copy and no decoding, and no image
// format plugin is loaded. Any other file is read by Qt's image readers.

#include <cstdint>

class QImage;
class QString;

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

// The picture at path (a resource or a file); a null image when it cannot
// be read.
QImage ReadPicture(const QString& path);
