#include "platform/win32/Fonts.h"

#include "platform/win32/Charset.h"
#include "platform/win32/Dpi.h"

#include <map>
#include <tuple>

namespace {

// MS Sans Serif and System are bitmap faces of a few sizes only: on a screen
// that scales, the glyphs would keep one of those sizes while the layout
// grows around them. There the outline faces that every Windows has stand in
// for them (Microsoft Sans Serif was drawn as MS Sans Serif's outline twin).
std::string FaceAt(const FontSpec& font, int dpi)
{
    if (dpi == LayoutDpi)
        return font.family;
    if (lstrcmpiA(font.family.c_str(), "MS Sans Serif") == 0)
        return "Microsoft Sans Serif";
    if (lstrcmpiA(font.family.c_str(), "System") == 0)
        return font.fixedPitch ? "Courier New" : "Microsoft Sans Serif";
    return font.family;
}

} // namespace

HFONT FontOf(const FontSpec& font, int dpi)
{
    using Key = std::tuple<std::string, int, bool, bool, bool, bool>;
    static std::map<Key, HFONT> fonts;
    // Rounded down: a line of text then fits in the height the layout gave
    // it, scaled (the faces' lines are about 1.2 times their height).
    const int height = font.pixelHeight * dpi / LayoutDpi;
    const std::string face = FaceAt(font, dpi);
    const Key key{face, height, font.bold, font.italic, font.underline, font.fixedPitch};
    if (const auto found = fonts.find(key); found != fonts.end())
        return found->second;
    // A negative height is the characters' own height, as the layout gives it.
    HFONT made = CreateFontW(-height, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, font.italic,
                             font.underline, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, (font.fixedPitch ? FIXED_PITCH : DEFAULT_PITCH) | FF_DONTCARE,
                             WideOfBytes(face).c_str());
    // Where Windows cannot make the font, the stock face of the dialogs
    // stands in, as a toolkit's font falls back to one it has; it is not
    // kept, so that the next call tries again.
    if (!made)
        return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    fonts.emplace(key, made);
    return made;
}

FontSpec DefaultFont()
{
    FontSpec font;
    font.family = "MS Sans Serif";
    font.pixelHeight = 11;
    return font;
}
