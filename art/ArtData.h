#pragma once
// The program's pictures as the window layer takes them (see
// platform/core/RawPixels.h): the bytes of each one's ".pixels" file and of
// its 2x variant, where the program carries them, for as long as it runs.
// Linux: in the program's resources, the 2x variant a PNG (ArtResources.cpp);
// Windows: in its read-only data, the 2x variant raw pixels too (ArtData.cpp,
// made from ArtData.cpp.in). Empty when there is none of that name or size.

#include "art/ArtPicture.h"
#include "platform/core/RawPixels.h"

#include <array>
#include <string_view>

PixelPicture ArtPixels(ArtPicture picture);
// The window icon's raw pixels at one of IconSizes.
std::string_view ArtIconPixels(int size);

// The window icon at each of IconSizes, for Application::SetIcon.
inline std::array<std::string_view, IconSizes.size()> ArtIcons()
{
    std::array<std::string_view, IconSizes.size()> icons{};
    for (std::size_t i = 0; i < IconSizes.size(); ++i)
        icons[i] = ArtIconPixels(IconSizes[i]);
    return icons;
}
