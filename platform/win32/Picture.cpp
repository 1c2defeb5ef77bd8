// A picture: painted by its form from its bitmap.
#include "platform/Picture.h"

#include "platform/Accessibility.h"
#include "platform/ErrorHandler.h"
#include "platform/Form.h"
#include "platform/win32/ControlPeer.h"

namespace {

// The pictures are drawn from one device context, kept for the program's
// life, into which each selects its bitmap.
HDC pictureSource()
{
    static HDC source = CreateCompatibleDC(nullptr);
    return source;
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
        HDC source = pictureSource();
        HGDIOBJ old = SelectObject(source, shown->bitmap);
        if (shown->alpha) {
            const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
            GdiAlphaBlend(dc, area.left, area.top, shown->width, shown->height, source, 0, 0, shown->width,
                          shown->height, blend);
        } else {
            BitBlt(dc, area.left, area.top, shown->width, shown->height, source, 0, 0, SRCCOPY);
        }
        SelectObject(source, old);
    };
    peer.clicked = FromPeer([this] { Guarded(OnClick); });
    ReportAsPushButton(*this, peer.clicked);
}

Picture::~Picture() = default;

void Picture::SetImage(ArtPicture art)
{
    DibPicture& shown = Peer().picture;
    if (shown.bitmap)
        DeleteObject(shown.bitmap);
    Peer().hasPicture = true;
    Peer().art = art;
    shown = PictureOf(art, Peer().Dpi());
    Peer().Invalidate();
}
