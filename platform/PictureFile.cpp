/*
 * Loads a picture by the ending of its path: raw pixels are fetched whole, checked against their
 * header and copied into a new image, while other paths go to Qt's readers.
 */
#include "platform/PictureFile.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QResource>
#include <QString>

#include <cstring>

namespace {

// The bytes of a resource without copying them when it is stored
// uncompressed, else the file's contents.
QByteArray contentsOf(const QString& path)
{
    if (path.startsWith(u':')) {
        const QResource resource(path);
        if (resource.isValid())
            return resource.uncompressedData();
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QImage rawPixels(const QByteArray& bytes)
{
    RawPixelsHeader header {};
    if (std::size_t(bytes.size()) < sizeof header)
        return {};
    // Copied out because the bytes need not be aligned for the header's integers.
    std::memcpy(&header, bytes.constData(), sizeof header);
    const auto format = QImage::Format(header.format);
    const bool known = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
        || format == QImage::Format_ARGB32_Premultiplied;
    const qsizetype rowBytes = qsizetype(header.width) * 4;
    // The size must match exactly, so the row loop cannot read past the end: a 2 by 3 picture
    // takes 16 + 8 * 3 = 40 bytes. The limit of 16384 a side keeps the pixels within 1 GiB.
    if (std::memcmp(header.magic, RawPixelsMagic, sizeof header.magic) != 0 || !known || header.width == 0
        || header.height == 0 || header.width > 16384 || header.height > 16384
        || bytes.size() != qsizetype(sizeof header) + rowBytes * qsizetype(header.height))
        return {};
    QImage image(int(header.width), int(header.height), format);
    if (image.isNull())
        return {};
    const char* row = bytes.constData() + sizeof header;
    // The image gets its own copy, so it doesn't depend on bytes after the return.
    for (int y = 0; y < image.height(); ++y, row += rowBytes)
        std::memcpy(image.scanLine(y), row, std::size_t(rowBytes));
    return image;
}

} // namespace

QImage ReadPicture(const QString& path)
{
    if (path.endsWith(u'.' + QLatin1String(RawPixelsSuffix)))
        return rawPixels(contentsOf(path));
    return QImage(path);
}
