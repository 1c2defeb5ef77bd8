// A panel: its background, painted by its form under what sits in it.
#include "platform/Panel.h"

#include "platform/win32/ControlPeer.h"
#include "platform/win32/FormPeer.h"

Panel::Panel(Form& owner, std::string name, Control* parent)
    : Control(owner, std::move(name), std::make_unique<ControlPeer>(), false, parent)
{
    ControlPeer& peer = Peer();
    peer.paint = [&peer](HDC dc, const RECT& area) {
        FillArea(dc, area, peer.hasBackground ? peer.background : peer.form->background);
    };
}

Panel::~Panel() = default;
