// The Windows side of every control: its window (or its place on the form's),
// look and focus, and the typing of the edits.
#include "platform/Control.h"

#include "platform/core/Charset.h"
#include "platform/win32/ControlPeer.h"
#include "platform/win32/FormPeer.h"

#include <richedit.h>
#include <windowsx.h>

namespace {

constexpr wchar_t PeerProperty[] = L"MoneditPeer";

ControlPeer* PeerOf(HWND window)
{
    return static_cast<ControlPeer*>(GetPropW(window, PeerProperty));
}

// The clipboard and undo keys as their control characters (Ctrl+C, V, X, Z,
// Y) and what the field does for each.
UINT EditingOf(unsigned char byte)
{
    switch (byte) {
    case 3:
        return WM_COPY;
    case 22:
        return WM_PASTE;
    case 24:
        return WM_CUT;
    case 26:
        return EM_UNDO;
    case 25:
        return EM_REDO;
    default:
        return 0;
    }
}

bool IsInput(UINT message)
{
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST);
}

// Under the system's own proc of an edit: the Tab keys go to the form, every
// typed character to the control's key-press first, and focus that arrives
// is reported to the form.
LRESULT CALLBACK EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    ControlPeer* peer = PeerOf(window);
    if (!peer)
        return DefWindowProcW(window, message, wParam, lParam);
    const WNDPROC system = peer->systemProc;
    if (peer->form && HoldsInput(*peer->form) && IsInput(message))
        return 0;
    switch (message) {
    case WM_GETDLGCODE:
        return CallWindowProcW(system, window, message, wParam, lParam) | DLGC_WANTALLKEYS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
        if (wParam == VK_TAB) {
            TabPressed(*peer->form, GetKeyState(VK_SHIFT) < 0);
            return 0;
        }
        // The rich edit pastes on the key itself, before its character is
        // offered to the key-press; here the character comes first, and the
        // paste only if the key-press keeps it.
        if (peer->richText && GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0 && wParam < 0x80
            && wParam >= 'A' && EditingOf(static_cast<unsigned char>(wParam - 'A' + 1)) != 0)
            return 0;
        break;
    case WM_CHAR: {
        if (wParam == '\t')
            return 0;
        const int typed = ByteOfCodePoint(char32_t(wParam));
        if (typed < 0 || !peer->keyPress)
            return 0;
        const unsigned char byte = peer->keyPress(static_cast<unsigned char>(typed));
        // Enter and Escape never reach a one-line field (it would only beep).
        if (byte == 0 || byte == KeyEnter || byte == KeyEscape || !IsWindow(window))
            return 0;
        if (const UINT editing = EditingOf(byte); editing != 0 && peer->richText)
            return CallWindowProcW(system, window, editing, 0, 0);
        return CallWindowProcW(system, window, message, WPARAM(CodePointOfByte(byte)), lParam);
    }
    case WM_LBUTTONDOWN: {
        peer->mousePressing = true;
        const LRESULT result = CallWindowProcW(system, window, message, wParam, lParam);
        if (ControlPeer* still = PeerOf(window))
            still->mousePressing = false;
        return result;
    }
    case WM_GETOBJECT:
        if (const LRESULT object = AccessibleFieldObject(window, wParam, lParam))
            return object;
        break;
    case WM_SETFOCUS: {
        const LRESULT result = CallWindowProcW(system, window, message, wParam, lParam);
        if (peer->control && peer->form)
            FocusArrived(*peer->form, *peer->control, peer->mousePressing);
        return result;
    }
    default:
        break;
    }
    return CallWindowProcW(system, window, message, wParam, lParam);
}

} // namespace

ControlPeer* PeerOfWindow(HWND window)
{
    return PeerOf(window);
}

ControlPeer::~ControlPeer()
{
    if (window && IsWindow(window)) {
        RemovePropW(window, PeerProperty);
        SetWindowLongPtrW(window, GWLP_WNDPROC, LONG_PTR(systemProc));
        DestroyWindow(window);
    }
}

RECT ControlPeer::FormRect() const
{
    RECT r = bounds;
    for (const ControlPeer* p = parent; p; p = p->parent)
        OffsetRect(&r, p->bounds.left, p->bounds.top);
    // Each edge on its own, so that controls that meet still meet.
    const int dpi = Dpi();
    if (dpi != LayoutDpi)
        r = {ScaledLength(int(r.left), dpi), ScaledLength(int(r.top), dpi), ScaledLength(int(r.right), dpi),
             ScaledLength(int(r.bottom), dpi)};
    return r;
}

int ControlPeer::Dpi() const
{
    return form ? form->dpi : LayoutDpi;
}

void ControlPeer::Rescale()
{
    if (hasPicture)
        picture = PictureOf(art, Dpi());
    ApplyFont();
    if (refit)
        refit();
    if (window) {
        const RECT r = FormRect();
        MoveWindow(window, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    }
}

bool ControlPeer::Shown() const
{
    for (const ControlPeer* p = this; p; p = p->parent)
        if (!p->visible)
            return false;
    return true;
}

HFONT ControlPeer::Font() const
{
    return FontOf(hasFont || !form ? font : form->defaultFont, Dpi());
}

void ControlPeer::Invalidate() const
{
    if (form && form->window && !window) {
        const RECT r = FormRect();
        InvalidateRect(form->window, &r, FALSE);
    }
}

void ControlPeer::ApplyFont() const
{
    // Only a change of font, and none before the form is first shown (it
    // gives every field its font then): the field measures and repaints
    // itself anew for each.
    if (!window || (form && !form->fontsGiven))
        return;
    const HFONT font = Font();
    if (reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)) != font)
        SendMessageW(window, WM_SETFONT, WPARAM(font), TRUE);
}

// The border is the sunken client edge, which the window's frame draws. Not
// WS_BORDER: an edit takes that style off itself as it is made and draws the
// line on its own, so taking the style away later changes nothing.
void ControlPeer::SetBorder(bool border) const
{
    const LONG_PTR was = GetWindowLongPtrW(window, GWL_EXSTYLE);
    const LONG_PTR extendedStyle = border ? was | WS_EX_CLIENTEDGE : was & ~LONG_PTR(WS_EX_CLIENTEDGE);
    // The frame is computed anew only for a change.
    if (extendedStyle == was)
        return;
    SetWindowLongPtrW(window, GWL_EXSTYLE, extendedStyle);
    SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

Control::Control(ControlHost& owner, std::string name, std::unique_ptr<ControlPeer>&& peer, bool takesFocus,
                 Control* parent)
    : owner_(owner), name_(std::move(name)), peer_(peer.release()), takesFocus_(takesFocus)
{
    peer_->control = this;
    peer_->form = &owner.HostPeer();
    peer_->parent = parent ? &parent->Peer() : nullptr;
    peer_->refit = [this] { FontChanged(); };
    if (peer_->windowClass) {
        // An edit starts with a border, as the layer's edits do until told
        // otherwise (see SetBorder).
        peer_->window = CreateWindowExW(WS_EX_CLIENTEDGE, peer_->windowClass, L"", WS_CHILD | WS_VISIBLE | peer_->style,
                                        0, 0, 0, 0, peer_->form->window, nullptr, GetModuleHandleW(nullptr), nullptr);
        if (!peer_->window)
            ThrowSystemFailure("create the window of " + name_);
        SetPropW(peer_->window, PeerProperty, peer_.get());
        peer_->systemProc =
            reinterpret_cast<WNDPROC>(SetWindowLongPtrW(peer_->window, GWLP_WNDPROC, LONG_PTR(&EditProc)));
        peer_->ApplyFont();
    }
    owner.Attach(this);
}

void Control::PeerDeleter::operator()(ControlPeer* peer) const
{
    delete peer;
}

void Control::LeaveToolkit()
{
    peer_->Invalidate();
}

void Control::SetBounds(int left, int top, int width, int height)
{
    const RECT was = peer_->bounds;
    peer_->Invalidate();
    peer_->bounds = {left, top, left + width, top + height};
    // A window is moved only when its place changes.
    if (peer_->window && !EqualRect(&was, &peer_->bounds)) {
        const RECT r = peer_->FormRect();
        MoveWindow(peer_->window, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    }
    peer_->Invalidate();
    FontChanged();
}

Bounds Control::GetBounds() const
{
    const RECT& r = peer_->bounds;
    return {int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top)};
}

int Control::Top() const
{
    return int(peer_->bounds.top);
}

void Control::SetTop(int top)
{
    const Bounds b = GetBounds();
    SetBounds(b.left, top, b.width, b.height);
}

void Control::SetVisible(bool visible)
{
    if (peer_->visible == visible)
        return;
    peer_->visible = visible;
    if (peer_->window)
        ShowWindow(peer_->window, visible ? SW_SHOWNA : SW_HIDE);
    peer_->Invalidate();
}

bool Control::Visible() const
{
    return peer_->visible;
}

void Control::SetColour(TColour background)
{
    peer_->hasBackground = true;
    peer_->background = background;
    peer_->fillsBackground = FillsBackground();
    peer_->brush = SolidBrush(background);
    if (peer_->richText)
        SendMessageW(peer_->window, EM_SETBKGNDCOLOR, 0, LPARAM(ColorRefOf(background)));
    if (peer_->window)
        InvalidateRect(peer_->window, nullptr, TRUE);
    peer_->Invalidate();
}

void Control::SetFont(const FontSpec& font)
{
    peer_->hasFont = true;
    peer_->font = font;
    peer_->ApplyFont();
    peer_->Invalidate();
    FontChanged();
}

void Control::SetFontColour(TColour colour)
{
    peer_->textColour = colour;
    if (peer_->window)
        InvalidateRect(peer_->window, nullptr, TRUE);
    peer_->Invalidate();
}

void Control::SetCursor(Cursor cursor)
{
    peer_->cursor = cursor;
}

void Control::SetAccessibleName(const std::string& name)
{
    peer_->accessibleName = WideOfBytes(name);
}

bool Control::CanTakeFocus() const
{
    return peer_->window && peer_->Shown() && IsWindowEnabled(peer_->window);
}

void Control::TakeToolkitFocus()
{
    if (peer_->window && GetFocus() != peer_->window && peer_->form && IsWindowVisible(peer_->form->window))
        ::SetFocus(peer_->window);
}
