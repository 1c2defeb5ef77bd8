// A line: a rectangle of the pen's colour, painted by its form.
#include "platform/LineShape.h"

#include "platform/Accessibility.h"
#include "platform/Form.h"
#include "platform/win32/ControlPeer.h"

LineShape::LineShape(Form& owner, std::string name, Control* parent)
    : Control(owner, std::move(name), std::make_unique<ControlPeer>(), false, parent)
{
    ControlPeer& peer = Peer();
    peer.mouseTransparent = true;
    peer.paint = [&peer](HDC dc, const RECT& area) { FillArea(dc, area, peer.textColour); };
    LeaveOutOfTree(*this);
}

LineShape::~LineShape() = default;

void LineShape::SetPenColour(TColour colour)
{
    Peer().textColour = colour;
    Peer().Invalidate();
}
