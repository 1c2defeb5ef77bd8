#pragma once
// The key filter of the monster number and the four number fields: digits
// and Backspace pass, every other character is discarded.

#include "platform/core/Types.h"

// Compared as a byte without sign, so that every byte above "9", including
// all bytes above 127, is refused.
inline bool IsDigitOrBackspace(char key)
{
    const auto byte = static_cast<unsigned char>(key);
    return (byte >= '0' && byte <= '9') || key == KeyBackspace;
}
