#pragma once
// The program's pictures, by name: what the windows ask for, and the base
// name of each one's files (at 1x "name.pixels", at 2x "name@2x.png"); and the
// sizes that the window icon is painted in. The painter, the build (which
// reads the table below) and the window layer all take them from here.

#include <array>
#include <string_view>

enum class ArtPicture {
    Background,
    QuitandSave,
    Quit,
    Previous,
    Next,
    DefaultMonster,
    AllDefault,
    AboutTop,
    AboutBottom,
    AboutLeft,
    AboutRight,
    Angel,
    OK,
};

struct ArtPictureFile {
    ArtPicture picture;
    std::string_view name;
};

// One row a line, as art/CMakeLists.txt reads it.
inline constexpr std::array<ArtPictureFile, 13> ArtPictureFiles{{
    {ArtPicture::Background, "background"},
    {ArtPicture::QuitandSave, "quitandsave"},
    {ArtPicture::Quit, "quit"},
    {ArtPicture::Previous, "previous"},
    {ArtPicture::Next, "next"},
    {ArtPicture::DefaultMonster, "defaultmonster"},
    {ArtPicture::AllDefault, "alldefault"},
    {ArtPicture::AboutTop, "about-top"},
    {ArtPicture::AboutBottom, "about-bottom"},
    {ArtPicture::AboutLeft, "about-left"},
    {ArtPicture::AboutRight, "about-right"},
    {ArtPicture::Angel, "angel"},
    {ArtPicture::OK, "ok"},
}};

constexpr std::string_view ArtPictureName(ArtPicture picture)
{
    for (const ArtPictureFile& file : ArtPictureFiles) {
        if (file.picture == picture)
            return file.name;
    }
    return {};
}

// What window systems ask for: the title bar, the task bar and switchers
// ("icon-16.pixels" ...). On one line, as art/CMakeLists.txt reads it.
inline constexpr std::array<int, 6> IconSizes{16, 24, 32, 48, 64, 128};
