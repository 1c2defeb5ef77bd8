/*
 * Turns a path or the program's own picture data into an image or a pixmap. Raw pixels go through
 * RawPixels, which checks the header before it uses the rows; paths without the raw suffix, and
 * dense variants in another format, are left to Qt's image readers. Above a pixel ratio of 1 both
 * LoadPicture overloads try the denser variant first and fall back to the plain one.
 */
#include "platform/qt/PictureFile.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QResource>
#include <QString>

#include <cstdint>
#include <cstring>

namespace {

bool IsRaw(const QString& path)
{
    return path.endsWith(u'.' + QLatin1String(RawPixelsSuffix));
}

// The bytes of a picture; inProgram when they are those of a resource stored
// uncompressed, which stay where they lie for as long as the program runs.
struct Contents {
    QByteArray bytes;
    bool inProgram = false;
};

Contents ContentsOf(const QString& path)
{
    if (path.startsWith(u':')) {
        const QResource resource(path);
        // fromRawData wraps the bytes without owning them, which suits only a resource stored
        // uncompressed. A compressed one is unpacked into a buffer of its own, so inProgram stays
        // false for it.
        if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression)
            return {QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), resource.size()), true};
        if (resource.isValid())
            return {resource.uncompressedData()};
    }
    QFile file(path);
    return {file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray()};
}

// Raw pixels as an image. Over bytes in the program that are aligned for the
// pixels, the image uses them where they lie (and so does a pixmap made from
// it); else it holds a copy.
QImage RawPixels(const Contents& contents)
{
    const QByteArray& bytes = contents.bytes;
    RawPixelsHeader header {};
    if (std::size_t(bytes.size()) < sizeof header)
        return {};
    // Copied out, as the bytes need not be aligned for the header's fields.
    std::memcpy(&header, bytes.constData(), sizeof header);
    const auto format = QImage::Format(header.format);
    const bool known = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
        || format == QImage::Format_ARGB32_Premultiplied;
    // The accepted formats all take four bytes a pixel: a picture of 16 by 16 has rows of 64 bytes
    // and needs exactly 1024 bytes after the header.
    const qsizetype rowBytes = qsizetype(header.width) * 4;
    if (std::memcmp(header.magic, RawPixelsMagic, sizeof header.magic) != 0 || !known || header.width == 0
        || header.height == 0 || header.width > 16384 || header.height > 16384
        || bytes.size() != qsizetype(sizeof header) + rowBytes * qsizetype(header.height))
        return {};
    const auto* pixels = reinterpret_cast<const uchar*>(bytes.constData() + sizeof header);
    const QImage inPlace(pixels, int(header.width), int(header.height), rowBytes, format);
    // An image over foreign bytes does not own them. Bytes read from a file go away with contents,
    // so their image must be a copy.
    if (contents.inProgram && reinterpret_cast<std::uintptr_t>(pixels) % alignof(QRgb) == 0)
        return inPlace;
    return inPlace.copy();
}

} // namespace

QImage ReadPicture(const QString& path)
{
    if (IsRaw(path))
        return RawPixels(ContentsOf(path));
    return QImage(path);
}

QString IconResourceOf(int size)
{
    return QStringLiteral(":/art/icon-%1.").arg(size) + QLatin1String(RawPixelsSuffix);
}

QPixmap LoadPicture(const QString& path, double deviceRatio)
{
    if (deviceRatio > 1.0) {
        const QFileInfo info(path);
        const QString dense = info.path() + u'/' + info.completeBaseName() + QStringLiteral("@2x.png");
        QPixmap pixmap;
        if (pixmap.load(dense)) {
            pixmap.setDevicePixelRatio(2.0);
            return pixmap;
        }
    }
    return QPixmap::fromImage(ReadPicture(path));
}

QImage ReadRawPixels(std::string_view pixels)
{
    // Passing true for inProgram makes it the caller's duty to keep the data alive as long as any
    // image or pixmap made from it.
    return RawPixels({QByteArray::fromRawData(pixels.data(), qsizetype(pixels.size())), true});
}

QPixmap LoadPicture(const PixelPicture& picture, double deviceRatio)
{
    if (deviceRatio > 1.0 && !picture.dense.empty()) {
        const auto* bytes = reinterpret_cast<const uchar*>(picture.dense.data());
        QPixmap pixmap;
        // The size is tested first, so that the comparison cannot read past the end of a short
        // variant.
        if (picture.dense.size() >= sizeof RawPixelsMagic
            && std::memcmp(picture.dense.data(), RawPixelsMagic, sizeof RawPixelsMagic) == 0)
            pixmap = QPixmap::fromImage(ReadRawPixels(picture.dense));
        else
            pixmap.loadFromData(bytes, uint(picture.dense.size()));
        // A dense variant that cannot be read falls through to the plain pixels.
        if (!pixmap.isNull()) {
            pixmap.setDevicePixelRatio(2.0);
            return pixmap;
        }
    }
    return QPixmap::fromImage(ReadRawPixels(picture.pixels));
}
