#pragma once
// The one conversion between the layer's colours and Qt's.

#include "platform/core/Types.h"

#include <QColor>

inline QColor ToQColor(TColour colour)
{
    return QColor(RedOf(colour), GreenOf(colour), BlueOf(colour));
}

inline TColour FromQColor(const QColor& colour)
{
    return RGBColour(colour.red(), colour.green(), colour.blue());
}
