#pragma once
// Reading the program's pictures. The pictures shown at 1x are stored as raw
// pixels (".pixels"): a short header and the rows as Qt keeps them in
// memory, so that showing one costs a copy and no decoding, and no image
// format plugin is loaded. Any other file is read by Qt's image readers.

#include "art/ArtPicture.h"
#include "platform/core/RawPixels.h"

class QImage;
class QPixmap;
class QString;

// Where the art's pictures lie among the resources (at 1x; the @2x PNG
// beside it): ":/art/background.pixels", ":/art/icon-16.pixels".
QString ResourceOf(ArtPicture picture);
QString IconResourceOf(int size);

// The picture at path (a resource or a file); a null image when it cannot
// be read.
QImage ReadPicture(const QString& path);
// The picture at path for a screen of this pixel ratio: on a high-density
// screen the @2x variant beside it, a PNG, when there is one (it is looked
// for only there, so that a 1x screen decodes nothing).
QPixmap LoadPicture(const QString& path, double deviceRatio);
