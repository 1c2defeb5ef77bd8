// A picture: painted by its form from its bitmap.
#include "platform/Picture.h"

#include "platform/Accessibility.h"
#include "platform/ErrorHandler.h"
#include "platform/Form.h"
#include "platform/win32/ControlPeer.h"

namespace {

// The pictures are drawn from one device context, kept for the program's
// life, into which each selects its bitmap. Where Windows cannot make one,
// no picture shows (as one that cannot be read); the next paint tries again.
HDC PictureSource()
{
    static ScopedMemoryDC source;
    if (!source)
        source.Reset(CreateCompatibleDC(nullptr));
    return source.Get();
}

} // namespace

Picture::Picture(Form& owner, std::string name, Control* parent)
    : Control(owner, std::move(name), std::make_unique<ControlPeer>(), false, parent)
{
    ControlPeer& peer = Peer();
    peer.paint = [&peer](HDC dc, const RECT& area) {
        const DibPicture* shown = &peer.picture;
        if (!shown->bitmap)
            return;
        HDC source = PictureSource();
        if (!source)
            return;
        const ScopedSelection selected(source, shown->bitmap.Get());
        if (shown->alpha) {
            const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
            GdiAlphaBlend(dc, area.left, area.top, shown->width, shown->height, source, 0, 0, shown->width,
                          shown->height, blend);
        } else {
            BitBlt(dc, area.left, area.top, shown->width, shown->height, source, 0, 0, SRCCOPY);
        }
    };
    peer.clicked = FromPeer([this] { Guarded(OnClick); });
    ReportAsPushButton(*this, peer.clicked);
}

Picture::~Picture() = default;

void Picture::SetImage(const PixelPicture& art)
{
    Peer().hasPicture = true;
    Peer().art = art;
    Peer().picture = PictureOf(art, Peer().Dpi());
    Peer().Invalidate();
}
