#pragma once
// Reading the program's pictures. The pictures shown at 1x are stored as raw
// pixels (".pixels"): a short header and the rows as Qt keeps them in
// memory, so that showing one costs a copy and no decoding, and no image
// format plugin is loaded. Any other file is read by Qt's image readers.

#include "platform/core/RawPixels.h"

class QImage;
class QString;

// The picture at path (a resource or a file); a null image when it cannot
// be read.
QImage ReadPicture(const QString& path);
