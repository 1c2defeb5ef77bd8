// A label: painted by its form, in its font and colour.
#include "platform/Label.h"

#include "platform/Accessibility.h"
#include "platform/ErrorHandler.h"
#include "platform/win32/ControlPeer.h"
#include "platform/win32/FormPeer.h"

#include <optional>

namespace {

// Selects font into dc unless it is there already.
void UseFont(HDC dc, HFONT font)
{
    if (GetCurrentObject(dc, OBJ_FONT) != font)
        SelectObject(dc, font);
}

// Every label is measured in one device context of the screen's, kept for
// the program's life, which keeps the font it last measured in.
// Null where Windows can give no context (out of resources): the label
// keeps its size until the next change measures it again.
std::optional<SIZE> TextSize(HFONT font, const std::wstring& text)
{
    static ScopedMemoryDC dc;
    if (!dc)
        dc.Reset(CreateCompatibleDC(nullptr));
    if (!dc)
        return std::nullopt;
    UseFont(dc.Get(), font);
    RECT r{0, 0, 0, 0};
    DrawTextW(dc.Get(), text.empty() ? L" " : text.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc.Get(), &metrics);
    return SIZE{text.empty() ? 0 : r.right - r.left, std::max(LONG(r.bottom - r.top), metrics.tmHeight)};
}

} // namespace

Label::Label(Form& owner, std::string name, Control* parent)
    : Control(owner, std::move(name), std::make_unique<ControlPeer>(), false, parent)
{
    ControlPeer& peer = Peer();
    peer.paint = [&peer](HDC dc, const RECT& area) {
        if (peer.fillsBackground && peer.hasBackground)
            FillArea(dc, area, peer.background);
        // The font stays selected for the next label that paints in it (the
        // form puts its own back when it has painted them all).
        UseFont(dc, peer.Font());
        SetTextColor(dc, ColorRefOf(peer.textColour));
        RECT r = area;
        DrawTextW(dc, peer.caption.c_str(), -1, &r,
                  DT_SINGLELINE | DT_NOPREFIX | DT_TOP | (peer.centred ? DT_CENTER : DT_LEFT));
    };
    peer.clicked = FromPeer([this] { Guarded(OnClick); });
}

Label::~Label() = default;

void Label::ShowCaption(const std::string& shown)
{
    Peer().caption = WideOfBytes(shown);
    Peer().Invalidate();
}

void Label::ShowBackground(bool fills)
{
    Peer().fillsBackground = fills;
    Peer().Invalidate();
}

void Label::SetAlignment(Alignment alignment)
{
    Peer().centred = alignment == Alignment::Centre;
    Peer().Invalidate();
}

void Label::ReportAsPushButton()
{
    ::ReportAsPushButton(*this, Peer().clicked);
}

void Label::FitToText()
{
    ControlPeer& peer = Peer();
    // Measured on the screen, once for each font and caption, and kept in
    // the layout's pixels.
    const HFONT font = peer.Font();
    if (font != peer.measuredFont || peer.caption != peer.measuredCaption) {
        const std::optional<SIZE> size = TextSize(font, peer.caption);
        if (!size)
            return;
        const SIZE measured = *size;
        peer.measuredSize = {LayoutLength(int(measured.cx), peer.Dpi()), LayoutLength(int(measured.cy), peer.Dpi())};
        peer.measuredFont = font;
        peer.measuredCaption = peer.caption;
    }
    const SIZE size = peer.measuredSize;
    if (peer.bounds.right - peer.bounds.left == size.cx && peer.bounds.bottom - peer.bounds.top == size.cy)
        return;
    peer.Invalidate();
    peer.bounds.right = peer.bounds.left + size.cx;
    peer.bounds.bottom = peer.bounds.top + size.cy;
    peer.Invalidate();
}
