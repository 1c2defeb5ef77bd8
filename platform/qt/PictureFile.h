#pragma once
// Reading the program's pictures. The pictures shown at 1x are stored as raw
// pixels (".pixels"): a short header and the rows as Qt keeps them in
// memory, so that showing one costs a copy and no decoding, and no image
// format plugin is loaded. Any other file is read by Qt's image readers.

#include "platform/core/RawPixels.h"

class QImage;
class QPixmap;
class QString;

// Where the window icon's raw pixels lie among the program's resources:
// ":/art/icon-16.pixels".
QString IconResourceOf(int size);

// The picture at path (a resource or a file); a null image when it cannot
// be read.
QImage ReadPicture(const QString& path);
// The picture at path for a screen of this pixel ratio: on a high-density
// screen the @2x variant beside it, a PNG, when there is one (it is looked
// for only there, so that a 1x screen decodes nothing).
QPixmap LoadPicture(const QString& path, double deviceRatio);
// A picture of the program's for a screen of this pixel ratio: on a
// high-density screen its 2x variant, when it has one; a null pixmap when
// neither can be read.
QPixmap LoadPicture(const PixelPicture& picture, double deviceRatio);
// Raw pixels in the program's data (a ".pixels" file's bytes); a null image
// when they are not such.
QImage ReadRawPixels(std::string_view pixels);
