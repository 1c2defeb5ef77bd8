/*
 * Finds pictures and icons in the Qt resources by building a path from a name or size, and hands
 * out views of their bytes without copying them.
 */
#include "art/ArtData.h"

#include <QResource>
#include <QString>

// The pictures lie among the program's resources, stored uncompressed
// (art/CMakeLists.txt): ":/art/background.pixels", ":/art/background@2x.png",
// ":/art/icon-16.pixels".

namespace {

std::string_view BytesOf(const QString& path)
{
    const QResource resource(path);
    // A compressed entry counts as absent, because data() would then give the packed bytes.
    // Uncompressed data belongs to the registered resource, so the view outlives the local
    // QResource.
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression)
        return {};
    return {reinterpret_cast<const char*>(resource.data()), std::size_t(resource.size())};
}

QString NameOf(ArtPicture picture)
{
    const std::string_view name = ArtPictureName(picture);
    return QStringLiteral(":/art/") + QString::fromUtf8(name.data(), qsizetype(name.size()));
}

} // namespace

PixelPicture ArtPixels(ArtPicture picture)
{
    const QString name = NameOf(picture);
    return {BytesOf(name + u'.' + QLatin1String(RawPixelsSuffix)), BytesOf(name + QStringLiteral("@2x.png"))};
}

std::string_view ArtIconPixels(int size)
{
    return BytesOf(QStringLiteral(":/art/icon-%1.").arg(size) + QLatin1String(RawPixelsSuffix));
}
