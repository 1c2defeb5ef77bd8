#pragma once
// The faces that the forms name, mapped to fonts that this system has.

#include "platform/Types.h"

#include <QFont>

// A font of the given pixel height for the face the form names ("MS Sans
// Serif", "Times New Roman", "System", ...), or a close installed substitute.
QFont ToQFont(const FontSpec& spec);
