#pragma once
// The raw pictures as the Windows program carries them in its own data: a
// ".pixels" file each (see platform/core/RawPixels.h), empty when there is
// none of that name or size.

#include "art/ArtPicture.h"

#include <string_view>

std::string_view RawArtPixels(ArtPicture picture);
// The same picture painted at twice the size ("name@2x.pixels").
std::string_view RawDenseArtPixels(ArtPicture picture);
std::string_view RawIconPixels(int size);
