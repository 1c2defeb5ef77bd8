// The Windows side of a form: its window, which paints the controls that
// have no window of their own, hands them their clicks, and reports focus,
// Tab, closing and its first frame to the form.
#include "platform/Form.h"

#include "platform/ErrorHandler.h"
#include "platform/win32/ControlPeer.h"
#include "platform/win32/FormPeer.h"
#include "platform/win32/WindowOrder.h"

#include <windowsx.h>

#include <algorithm>
#include <vector>

namespace {

constexpr UINT FirstFrameMessage = WM_APP + 1;
// Windows 8.1 and 10 1703 on: the window moved to a monitor of another DPI,
// and, before, what size it wants there.
constexpr UINT DpiChangedMessage = 0x02E0;
constexpr UINT DpiScaledSizeMessage = 0x02E4;

// The window's size for its client area at this DPI, with its frame.
SIZE FramedSizeOf(const FormPeer& peer, int dpi)
{
    return FramedSize(ScaledLength(peer.clientWidth, dpi), ScaledLength(peer.clientHeight, dpi),
                      DWORD(GetWindowLongPtrW(peer.window, GWL_STYLE)),
                      DWORD(GetWindowLongPtrW(peer.window, GWL_EXSTYLE)), dpi);
}

} // namespace

// What the form's window reports, passed on to the form.
class FormWindowEvents {
public:
    static LRESULT Handle(FormPeer& peer, UINT message, WPARAM wParam, LPARAM lParam);
    static void FocusArrived(Form& form, Control& control, bool byMouse)
    {
        // Focus that arrives while a move runs its steps is that move's doing
        // or a box's; the move puts it on its target when it ends.
        if (form.moving_ || form.takenApart_)
            return;
        if (control.TakesFocus())
            form.MoveFocus(&control, byMouse);
    }
    static void Tab(Form& form, bool backwards) { form.FocusNext(backwards); }
    static bool Holds(const Form& form) { return form.HoldsInput(); }

private:
    static void Paint(FormPeer& peer);
    static void PaintControls(FormPeer& peer, HDC target, const RECT& client);
    static ControlPeer* Hit(FormPeer& peer, POINT at);
};

LRESULT HandleFormMessage(FormPeer& peer, UINT message, WPARAM wParam, LPARAM lParam)
{
    return FormWindowEvents::Handle(peer, message, wParam, lParam);
}

void FocusArrived(FormPeer& form, Control& control, bool byMouse)
{
    FormWindowEvents::FocusArrived(form.form, control, byMouse);
}

void TabPressed(FormPeer& form, bool backwards)
{
    FormWindowEvents::Tab(form.form, backwards);
}

bool HoldsInput(const FormPeer& form)
{
    return FormWindowEvents::Holds(form.form);
}

void RunModalLoop(HWND box, const std::function<void()>& started, const std::function<bool()>& done,
                  const std::function<bool(MSG&)>& filter)
{
    // Until the loop ends, however it ends: the windows beneath disabled,
    // the box the one open.
    struct Modal {
        std::vector<HWND> disabled;
        HWND outer = OpenModalBox();
        Modal() = default;
        Modal(const Modal&) = delete;
        Modal& operator=(const Modal&) = delete;
        ~Modal()
        {
            OpenModalBox() = outer;
            // The windows under the box are enabled before it goes, so that
            // the system gives the activation back to them.
            for (HWND window : disabled)
                if (IsWindow(window))
                    EnableWindow(window, TRUE);
        }
    } modal;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM list) WINAPI -> BOOL {
            auto* windows = reinterpret_cast<std::vector<HWND>*>(list);
            if (IsWindowVisible(window) && IsWindowEnabled(window)) {
                windows->push_back(window);
            }
            return TRUE;
        },
        LPARAM(&modal.disabled));
    std::erase(modal.disabled, box);
    for (HWND window : modal.disabled)
        EnableWindow(window, FALSE);
    OpenModalBox() = box;
    started();
    MSG msg;
    while (!done()) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == -1)
            ThrowSystemFailure("read the window messages");
        if (got == 0) {
            // WM_QUIT: it stays queued for the outer loop, with its code.
            PostQuitMessage(int(msg.wParam));
            break;
        }
        if (filter && filter(msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

ControlPeer* FormWindowEvents::Hit(FormPeer& peer, POINT at)
{
    const std::vector<Control*>& controls = peer.form.controls_;
    for (auto c = controls.rbegin(); c != controls.rend(); ++c) {
        ControlPeer& p = (*c)->Peer();
        if (p.window || p.mouseTransparent || !p.Shown())
            continue;
        RECT r = p.FormRect();
        for (const ControlPeer* in = p.parent; in; in = in->parent) {
            const RECT clip = in->FormRect();
            IntersectRect(&r, &r, &clip);
        }
        if (PtInRect(&r, at))
            return &p;
    }
    return nullptr;
}

void FormWindowEvents::PaintControls(FormPeer& peer, HDC target, const RECT& client)
{
    FillRect(target, &client, peer.brush.Get());
    SetBkMode(target, TRANSPARENT);
    // The labels keep their fonts selected from one to the next; the one the
    // context came with goes back at the end.
    const HGDIOBJ font = GetCurrentObject(target, OBJ_FONT);
    for (Control* control : peer.form.controls_) {
        ControlPeer& p = control->Peer();
        if (p.window || !p.paint || !p.Shown())
            continue;
        const RECT area = p.FormRect();
        // The context has no clipping of its own: each control is clipped
        // anew to its place and the panels it sits in.
        SelectClipRgn(target, nullptr);
        IntersectClipRect(target, area.left, area.top, area.right, area.bottom);
        for (const ControlPeer* in = p.parent; in; in = in->parent) {
            const RECT clip = in->FormRect();
            IntersectClipRect(target, clip.left, clip.top, clip.right, clip.bottom);
        }
        p.paint(target, area);
    }
    SelectClipRgn(target, nullptr);
    if (GetCurrentObject(target, OBJ_FONT) != font)
        SelectObject(target, font);
}

void FormWindowEvents::Paint(FormPeer& peer)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(peer.window, &ps);
    RECT client;
    GetClientRect(peer.window, &client);
    {
        // Painted off the screen and copied at once; where Windows cannot
        // give the room for that, straight onto the screen.
        const ScopedMemoryDC memory(CreateCompatibleDC(dc));
        const ScopedGdiObject<HBITMAP> canvas(memory ? CreateCompatibleBitmap(dc, client.right, client.bottom)
                                                     : nullptr);
        if (canvas) {
            const ScopedSelection selected(memory.Get(), canvas.Get());
            PaintControls(peer, memory.Get(), client);
            BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
                   ps.rcPaint.bottom - ps.rcPaint.top, memory.Get(), ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
        } else {
            PaintControls(peer, dc, client);
        }
    }
    EndPaint(peer.window, &ps);
}

LRESULT FormWindowEvents::Handle(FormPeer& peer, UINT message, WPARAM wParam, LPARAM lParam)
{
    Form& form = peer.form;
    HWND window = peer.window;
    if (form.HoldsInput()
        && ((message >= WM_KEYFIRST && message <= WM_KEYLAST) || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST)))
        return 0;
    switch (message) {
    case WM_PAINT:
        Paint(peer);
        if (!peer.painted) {
            peer.painted = true;
            form.FramePainted();
        }
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case FirstFrameMessage:
        GdiFlush();
        form.FirstFrameShown();
        return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: {
        for (Control* control : form.controls_) {
            ControlPeer& p = control->Peer();
            if (p.window != reinterpret_cast<HWND>(lParam))
                continue;
            HDC dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, ColorRefOf(p.textColour));
            if (p.hasBackground && p.brush) {
                SetBkColor(dc, ColorRefOf(p.background));
                return LRESULT(p.brush.Get());
            }
            break;
        }
        break;
    }
    case WM_COMMAND:
        if (HIWORD(wParam) == EN_CHANGE) {
            for (Control* control : form.controls_) {
                ControlPeer& p = control->Peer();
                if (p.window == reinterpret_cast<HWND>(lParam)) {
                    if (p.programEdits == 0 && p.changed)
                        p.changed();
                    return 0;
                }
            }
        }
        break;
    case WM_SETFOCUS:
        form.FollowFocus();
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_TAB) {
            form.FocusNext(GetKeyState(VK_SHIFT) < 0);
            return 0;
        }
        break;
    case WM_SETCURSOR:
        if (reinterpret_cast<HWND>(wParam) == window && LOWORD(lParam) == HTCLIENT) {
            POINT at;
            GetCursorPos(&at);
            ScreenToClient(window, &at);
            const ControlPeer* over = Hit(peer, at);
            SetCursor(LoadCursorW(nullptr, over && over->cursor == Cursor::Help ? IDC_HELP : IDC_ARROW));
            return TRUE;
        }
        break;
    case WM_LBUTTONDOWN:
        peer.pressed = Hit(peer, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        SetCapture(window);
        return 0;
    case WM_LBUTTONDBLCLK:
        // The second press of a double click is not another click.
        peer.pressed = nullptr;
        return 0;
    case WM_LBUTTONUP: {
        ControlPeer* pressed = peer.pressed;
        peer.pressed = nullptr;
        if (GetCapture() == window)
            ReleaseCapture();
        if (pressed && pressed == Hit(peer, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) && pressed->clicked) {
            const std::function<void()> click = pressed->clicked;
            click();
        }
        return 0;
    }
    case WM_CAPTURECHANGED:
        peer.pressed = nullptr;
        return 0;
    case DpiScaledSizeMessage:
        *reinterpret_cast<SIZE*>(lParam) = FramedSizeOf(peer, int(wParam));
        return TRUE;
    case DpiChangedMessage: {
        peer.dpi = HIWORD(wParam);
        for (Control* control : form.controls_)
            control->Peer().Rescale();
        // Where Windows suggests, at the size of the new DPI.
        const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
        const SIZE size = FramedSizeOf(peer, peer.dpi);
        SetWindowPos(window, nullptr, suggested->left, suggested->top, size.cx, size.cy,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        // Where the frame drawn is not the one of the new DPI (Windows
        // before 10 1607 scales no frame), the size is made good by what the
        // client area lacks.
        RECT client;
        GetClientRect(window, &client);
        const int wrongWidth = ScaledLength(peer.clientWidth, peer.dpi) - int(client.right);
        const int wrongHeight = ScaledLength(peer.clientHeight, peer.dpi) - int(client.bottom);
        if (wrongWidth != 0 || wrongHeight != 0)
            SetWindowPos(window, nullptr, 0, 0, size.cx + wrongWidth, size.cy + wrongHeight,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    }
    case WM_CLOSE:
        if (!form.takenApart_)
            form.Close();
        return 0;
    case WM_SHOWWINDOW:
        if (!wParam && lParam == 0)
            form.Notify(form.OnHide);
        break;
    case WM_GETOBJECT:
        if (const LRESULT object = AccessibleFormObject(window, wParam, lParam))
            return object;
        break;
    case AccessibleRequestMessage:
        RunAccessibleRequests(window);
        return 0;
    case WM_QUERYENDSESSION:
        // A logout asks nothing and holds nothing back: what is unsaved goes
        // to the recovery copy now, which the next start offers, and the
        // session may end (a question here would stop the logout until
        // answered, or be killed with it).
        if (&form == Form::mainForm_)
            SessionEnding();
        return TRUE;
    case WM_ENDSESSION:
        // The session ends: the last stored change goes to the copy (one
        // made since the query), and the program ends without a word: the
        // window goes and the event loops end (an open box's too, answered
        // by nobody); nothing else is written or removed. The system may end
        // the process any time after this returns.
        if (wParam && &form == Form::mainForm_) {
            SessionEnding();
            ShowWindow(window, SW_HIDE);
            PostQuitMessage(0);
        }
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

Form::Form(std::string name) : name_(std::move(name)), peer_(std::make_unique<FormPeer>(*this))
{
    peer_->controls = &controls_;
}

Form::~Form()
{
    TakeApart();
    ForgetShown(peer_->window);
    peer_.reset();
}

void Form::SetCaption(const std::string& caption)
{
    peer_->caption = caption;
    SetWindowTextW(peer_->window, WideOfBytes(caption).c_str());
}

std::string Form::Caption() const
{
    return peer_->caption;
}

void Form::SetClientSize(int width, int height)
{
    peer_->clientWidth = width;
    peer_->clientHeight = height;
    const SIZE size = FramedSizeOf(*peer_, peer_->dpi);
    SetWindowPos(peer_->window, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::SetBorder(FormBorder border)
{
    peer_->border = border;
    SetWindowLongPtrW(peer_->window, GWL_STYLE, LONG_PTR(StyleOf(border) | (IsWindowVisible(peer_->window) ? WS_VISIBLE : 0)));
    const SIZE size = FramedSizeOf(*peer_, peer_->dpi);
    SetWindowPos(peer_->window, nullptr, 0, 0, size.cx, size.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void Form::SetColour(TColour background)
{
    peer_->background = background;
    peer_->brush = SolidBrush(background);
    InvalidateRect(peer_->window, nullptr, FALSE);
}

void Form::SetDefaultFont(const FontSpec& font)
{
    peer_->defaultFont = font;
    for (Control* control : controls_)
        if (!control->Peer().hasFont)
            control->Peer().ApplyFont();
    InvalidateRect(peer_->window, nullptr, FALSE);
}

void Form::SetAccessibleName(const std::string& name)
{
    peer_->accessibleName = WideOfBytes(name);
}

void Form::PlaceForFirstShow()
{
    HWND window = peer_->window;
    // The fields take their fonts once, now, not at each step of the layout.
    peer_->fontsGiven = true;
    for (Control* control : controls_)
        control->Peer().ApplyFont();
    // The whole window, frame and all, in the middle of the screen.
    RECT r;
    GetWindowRect(window, &r);
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    SetWindowPos(window, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    peer_->bigIcon = IconOf(32);
    peer_->smallIcon = IconOf(16);
    if (peer_->bigIcon)
        SendMessageW(window, WM_SETICON, ICON_BIG, LPARAM(peer_->bigIcon.Get()));
    if (peer_->smallIcon)
        SendMessageW(window, WM_SETICON, ICON_SMALL, LPARAM(peer_->smallIcon.Get()));
}

void Form::ShowWindow(bool)
{
    HWND window = peer_->window;
    ::ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    NoteShown(window);
}

// Windows paints from the message loop: the form's first paint comes now,
// after OnShow, not after the messages queued before it.
void Form::PaintShown()
{
    UpdateWindow(peer_->window);
}

bool Form::Visible() const
{
    return IsWindowVisible(peer_->window);
}

void Form::FramePainted()
{
    if (frameOnScreen_ || frameQueued_)
        return;
    frameQueued_ = true;
    PostMessageW(peer_->window, FirstFrameMessage, 0, 0);
}

bool Form::InModalLoop() const
{
    return peer_->inModalLoop;
}

void Form::EndModalLoop()
{
    if (peer_->inModalLoop) {
        peer_->endLoop = true;
        PostMessageW(nullptr, WM_NULL, 0, 0);
    }
}

void Form::HideOnClose()
{
    ::ShowWindow(peer_->window, SW_HIDE);
    if (mainForm_ == this)
        PostQuitMessage(0);
}

void Form::BeginModal()
{
    HWND window = peer_->window;
    HWND before = OpenModalBox() ? OpenModalBox() : LastShownForm();
    peer_->modalOwner = before;
    if (before && before != window)
        SetWindowLongPtrW(window, GWLP_HWNDPARENT, LONG_PTR(before));
}

void Form::RunModal(const NotifyEvent& shown, const std::function<bool()>& ended)
{
    peer_->inModalLoop = true;
    peer_->endLoop = false;
    // The loop is open (and the windows beneath disabled) before OnShow runs.
    RunModalLoop(peer_->window, shown, [&] { return peer_->endLoop || ended(); });
    peer_->inModalLoop = false;
    peer_->endLoop = false;
}

void Form::EndModal()
{
    ::ShowWindow(peer_->window, SW_HIDE);
    HWND before = peer_->modalOwner;
    peer_->modalOwner = nullptr;
    if (before && IsWindow(before) && IsWindowVisible(before))
        SetForegroundWindow(before);
}

void Form::RestoreWindow()
{
    HWND window = peer_->window;
    if (IsIconic(window))
        ::ShowWindow(window, SW_RESTORE);
    ::ShowWindow(window, SW_SHOW);
}

void Form::ActivateWindow(const std::string&)
{
    SetForegroundWindow(peer_->window);
}

bool Form::BringModalBoxToFront(const std::string&)
{
    HWND box = OpenModalBox();
    if (!box || !IsWindowVisible(box))
        return false;
    SetForegroundWindow(box);
    return true;
}
