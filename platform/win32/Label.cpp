// A label: painted by its form, in its font and colour.
#include "platform/Label.h"

#include "platform/Accessibility.h"
#include "platform/ErrorHandler.h"
#include "platform/win32/ControlPeer.h"
#include "platform/win32/FormPeer.h"

namespace {

// What a caption shows: "&&" is one ampersand, a single "&" marks the
// mnemonic letter after it and is not shown.
std::wstring shownCaption(const std::wstring& caption)
{
    std::wstring shown;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == L'&' && i + 1 < caption.size())
            ++i;
        else if (caption[i] == L'&')
            continue;
        shown.push_back(caption[i]);
    }
    return shown;
}

// Selects font into dc unless it is there already.
void useFont(HDC dc, HFONT font)
{
    if (GetCurrentObject(dc, OBJ_FONT) != font)
        SelectObject(dc, font);
}

// Every label is measured in one device context of the screen's, kept for
// the program's life, which keeps the font it last measured in.
SIZE textSize(HFONT font, const std::wstring& text)
{
    static HDC dc = CreateCompatibleDC(nullptr);
    useFont(dc, font);
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, text.empty() ? L" " : text.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    return {text.empty() ? 0 : r.right - r.left, std::max(LONG(r.bottom - r.top), metrics.tmHeight)};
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
        useFont(dc, peer.Font());
        SetTextColor(dc, ColorRefOf(peer.textColour));
        RECT r = area;
        DrawTextW(dc, peer.caption.c_str(), -1, &r,
                  DT_SINGLELINE | DT_NOPREFIX | DT_TOP | (peer.centred ? DT_CENTER : DT_LEFT));
    };
    peer.clicked = FromPeer([this] { Guarded(OnClick); });
}

Label::~Label() = default;

void Label::SetCaption(const std::string& caption)
{
    caption_ = caption;
    Peer().caption = shownCaption(WideOfBytes(caption));
    Peer().Invalidate();
    FontChanged();
}

std::string Label::Caption() const
{
    return caption_;
}

void Label::SetTransparent(bool transparent)
{
    transparent_ = transparent;
    Peer().fillsBackground = !transparent;
    Peer().Invalidate();
}

void Label::SetAutoSize(bool autoSize)
{
    autoSize_ = autoSize;
    FontChanged();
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

bool Label::FillsBackground() const
{
    return !transparent_;
}

void Label::FontChanged()
{
    if (!autoSize_)
        return;
    ControlPeer& peer = Peer();
    // Measured on the screen, once for each font and caption, and kept in
    // the layout's pixels.
    const HFONT font = peer.Font();
    if (font != peer.measuredFont || peer.caption != peer.measuredCaption) {
        SIZE measured = textSize(font, peer.caption);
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
