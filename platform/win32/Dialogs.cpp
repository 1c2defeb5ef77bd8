// The message boxes: a small window of our own, since the system's box
// cannot tell its close button from Esc, nor answer Esc with No.
#include "platform/Toolkit.h"

#include "platform/ProgramTitle.h"
#include "platform/win32/ControlPeer.h"
#include "platform/win32/FormPeer.h"
#include "platform/win32/WindowOrder.h"

#include <vector>

namespace {

// The state of one open box. It lives on the stack of RunMessageBox, and the window reaches it by
// a pointer in its user data, so it must outlive the window.
struct Box {
    std::wstring text;
    // A system icon's identifier for LoadIconW, not text to be read.
    const wchar_t* icon = nullptr;
    std::vector<BoxButton> buttons;
    // Kept in step with buttons: the same index gives the label, the answer and, with
    // FirstButtonId added, the control id.
    std::vector<std::wstring> labels;  // the buttons' texts
    ModalAnswer escape = ModalAnswer::None;
    ModalAnswer answer = ModalAnswer::None;
    // Apart from answer, because None is itself an answer: the close button ends the box with it.
    bool done = false;
    HFONT font = nullptr;
    RECT textArea{};
    int margin = 0;  // the margin at the box's DPI
};

// The button at index i has the id 100 + i, so BoxProc, ButtonOfKey and the Tab handling get the
// index back by subtraction.
constexpr int FirstButtonId = 100;
// At 96 DPI.
constexpr int BaseButtonWidth = 75;
constexpr int BaseButtonHeight = 23;
constexpr int BaseMargin = 12;
constexpr int BaseButtonGap = 6;

// Paints the icon and text and turns clicks and the close button into an answer. It only sets
// answer and done; the loop in RunMessageBox sees done, and the window is taken down there.
LRESULT CALLBACK BoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // CreateWindowExW hands over the Box pointer here. Messages that come before this one find no
    // Box and take the default path below.
    if (message == WM_NCCREATE)
        SetWindowLongPtrW(window, GWLP_USERDATA, LONG_PTR(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    auto* box = reinterpret_cast<Box*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!box)
        return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        DrawIcon(dc, box->margin, box->margin, LoadIconW(nullptr, box->icon));
        HGDIOBJ old = SelectObject(dc, box->font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        // DrawTextW gets a copy of the rectangle, so the stored layout stays as it was for the
        // next paint. The break flags match those of the measuring, or the lines would fall
        // differently.
        RECT r = box->textArea;
        DrawTextW(dc, box->text.c_str(), -1, &r, DT_WORDBREAK | DT_NOPREFIX);
        SelectObject(dc, old);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_COMMAND: {
        // The low word is the control's id and the high word its notification. An id below 100
        // gives a negative index, which the range check turns away along with ids past the last
        // button.
        const int index = LOWORD(wParam) - FirstButtonId;
        if (HIWORD(wParam) == BN_CLICKED && index >= 0 && index < int(box->buttons.size())) {
            box->answer = box->buttons[std::size_t(index)].answer;
            box->done = true;
        }
        return 0;
    }
    case WM_GETOBJECT:
        if (const LRESULT object = AccessibleBoxObject(window, box->text, wParam, lParam))
            return object;
        break;
    case WM_CLOSE:
        // The close button gives no answer.
        box->answer = ModalAnswer::None;
        // Returning 0 keeps the message from DefWindowProcW, which would destroy the window while
        // the loop still runs on it.
        box->done = true;
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

const wchar_t* BoxClass()
{
    // Registered at the first call and remembered, a failure too: after a null every later message
    // goes to the system's box.
    static const wchar_t* name = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = BoxProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        wc.lpszClassName = L"MoneditBox";
        DeclareDpiAwareness();
        // Null: the system's box stands in (SystemBox).
        return RegisterClassExW(&wc) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS ? L"MoneditBox" : nullptr;
    }();
    return name;
}

HFONT MessageFont()
{
    // Made once, kept for the program's life; the stock face where Windows
    // gives none.
    static const HFONT font = [] {
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof metrics;
        HFONT made = SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)
            ? CreateFontIndirectW(&metrics.lfMessageFont)
            : nullptr;
        return made ? made : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    }();
    return font;
}

// Which button's key this is: its underlined letter, or Enter for the focused
// (at first the default) button.
int ButtonOfKey(const Box& box, HWND window, const MSG& msg)
{
    // Enter gives the focused button's index, such as 101 - 100 = 1 for the second; with the focus
    // outside the box it gives the first button.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) {
        const int id = GetDlgCtrlID(GetFocus());
        return GetParent(GetFocus()) == window ? id - FirstButtonId : 0;
    }
    if (msg.message == WM_CHAR || msg.message == WM_SYSCHAR) {
        for (std::size_t i = 0; i < box.buttons.size(); ++i) {
            // The letter after the first ampersand counts, in either case and with or without Alt:
            // for "&No" both n and Alt+N match. A label without an ampersand has no letter key.
            const wchar_t* amp = wcschr(box.labels[i].c_str(), L'&');
            if (amp && towlower(amp[1]) == towlower(wchar_t(msg.wParam)))
                return int(i);
        }
    }
    // No button's key; the caller then lets the message go on.
    return -1;
}

const wchar_t* IconOf(BoxIcon icon)
{
    switch (icon) {
    case BoxIcon::Information:
        return IDI_INFORMATION;
    case BoxIcon::Warning:
        return IDI_WARNING;
    case BoxIcon::Question:
        return IDI_QUESTION;
    case BoxIcon::Error:
        break;
    }
    // Error shares this return with any value outside the enumeration, so that the box has an icon
    // in every case.
    return IDI_ERROR;
}

// Where Windows cannot make the box of our own (its class, its window, a
// button, the screen's context to measure in), the system's box says the
// same, with the same buttons and answers; its close button and Esc answer
// only a box of one button.
ModalAnswer SystemBox(HWND owner, const std::wstring& caption, const std::wstring& text, BoxIcon icon,
                      const std::vector<BoxButton>& buttons)
{
    UINT kind = MB_ICONERROR;
    switch (icon) {
    case BoxIcon::Information:
        kind = MB_ICONINFORMATION;
        break;
    case BoxIcon::Warning:
        kind = MB_ICONWARNING;
        break;
    case BoxIcon::Question:
        kind = MB_ICONQUESTION;
        break;
    case BoxIcon::Error:
        break;
    }
    // Two buttons are taken as Yes and No, any other count as a lone OK. The labels given by the
    // caller are not shown here.
    const bool yesNo = buttons.size() == 2;
    switch (MessageBoxW(owner, text.c_str(), caption.c_str(), kind | (yesNo ? MB_YESNO : MB_OK))) {
    case IDOK:
        return ModalAnswer::Ok;
    case IDYES:
        return ModalAnswer::Yes;
    case IDNO:
        return ModalAnswer::No;
    default:
        return ModalAnswer::None;
    }
}

} // namespace

// Lays out the box from the measured text, makes its window and buttons, runs it modally and
// returns the answer. Escape is the answer for Esc; the close button gives None. The list needs at
// least one button, as the first takes the focus.
ModalAnswer RunMessageBox(BoxIcon icon, const std::string& narrowCaption, const std::string& text,
                          const std::vector<BoxButton>& buttons, ModalAnswer escape)
{
    const std::wstring caption = WideOfBytes(narrowCaption);
    Box box;
    box.text = WideOfBytes(text);
    box.icon = IconOf(icon);
    box.buttons = buttons;
    for (const BoxButton& button : buttons)
        box.labels.push_back(WideOfBytes(button.text));
    box.escape = escape;
    box.font = MessageFont();
    // The message font is the system's, at its DPI; so are the box's lengths
    // (the box class declares the program's DPI awareness first).
    const wchar_t* const registered = BoxClass();
    const int dpi = DpiOf(nullptr);
    const int margin = ScaledLength(BaseMargin, dpi);
    const int buttonWidth = ScaledLength(BaseButtonWidth, dpi);
    const int buttonHeight = ScaledLength(BaseButtonHeight, dpi);
    const int buttonGap = ScaledLength(BaseButtonGap, dpi);
    const int iconSize = GetSystemMetrics(SM_CXICON);
    box.margin = margin;

    // The text's size, broken into lines no wider than about half the screen.
    RECT measured{0, 0, std::max(200, GetSystemMetrics(SM_CXSCREEN) / 2), 0};
    {
        const ScopedDC screen(nullptr);
        if (!screen || !registered)
            return SystemBox(OpenModalBox() ? OpenModalBox() : LastShownForm(), caption, box.text, icon, buttons);
        // Declared after the screen's context, so the old font is selected back before the context
        // is released.
        const ScopedSelection selected(screen.Get(), box.font);
        DrawTextW(screen.Get(), box.text.c_str(), -1, &measured, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    }
    // A little room, so that drawing breaks the lines where measuring did.
    measured.right += 4;
    const int textLeft = margin + iconSize + margin;
    // A text lower than the icon still leaves the icon its full height.
    const int textHeight = std::max(int(measured.bottom), iconSize);
    // One gap fewer than buttons: at 96 DPI two buttons take 2 * 75 + 6 = 156, so the client area
    // is at least 156 + 2 * 12 = 180 wide.
    const int buttonsWidth = int(box.buttons.size()) * buttonWidth + (int(box.buttons.size()) - 1) * buttonGap;
    const int clientWidth = std::max(textLeft + int(measured.right) + margin, buttonsWidth + 2 * margin);
    const int clientHeight = margin + textHeight + margin + buttonHeight + margin;
    // A short text is centred beside the icon: 16 high next to an icon of 32, with a margin of 12,
    // it starts at 12 + (32 - 16) / 2 = 20.
    box.textArea = {textLeft, margin + (textHeight - int(measured.bottom)) / 2, textLeft + int(measured.right),
                    margin + textHeight};

    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    RECT frame{0, 0, clientWidth, clientHeight};
    // Grows the client size to the outer size that CreateWindowExW takes. The left and top edges
    // go below zero, hence the differences for width and height.
    AdjustWindowRectEx(&frame, style, FALSE, WS_EX_DLGMODALFRAME);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    // Owned by the window the user works in, centred on the screen wherever
    // that window was moved.
    HWND owner = OpenModalBox() ? OpenModalBox() : LastShownForm();
    const RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    // Made without WS_VISIBLE, so the box isn't seen before its buttons are in place. The last
    // argument is what BoxProc stores at WM_NCCREATE.
    HWND window = CreateWindowExW(WS_EX_DLGMODALFRAME, registered, caption.c_str(), style,
                                  area.left + (area.right - area.left - width) / 2,
                                  area.top + (area.bottom - area.top - height) / 2, width, height, owner, nullptr,
                                  GetModuleHandleW(nullptr), &box);
    if (!window)
        return SystemBox(owner, caption, box.text, icon, buttons);
    ScopedWindow ownedBox(window);
    const int buttonTop = clientHeight - margin - buttonHeight;
    int left = (clientWidth - buttonsWidth) / 2;
    std::vector<HWND> buttonWindows;
    for (std::size_t i = 0; i < box.buttons.size(); ++i) {
        // For a child window the menu argument carries the control's id.
        HWND button = CreateWindowExW(0, L"BUTTON", box.labels[i].c_str(),
                                      WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
                                      left, buttonTop, buttonWidth, buttonHeight, window,
                                      reinterpret_cast<HMENU>(INT_PTR(FirstButtonId + int(i))),
                                      GetModuleHandleW(nullptr), nullptr);
        if (!button) {
            // The half-made box goes before the system's box takes its place.
            ownedBox.Reset();
            return SystemBox(owner, caption, box.text, icon, buttons);
        }
        SendMessageW(button, WM_SETFONT, WPARAM(box.font), FALSE);
        buttonWindows.push_back(button);
        left += buttonWidth + buttonGap;
    }
    RunModalLoop(
        window,
        [&] {
            ShowWindow(window, SW_SHOW);
            SetForegroundWindow(window);
            ::SetFocus(buttonWindows.front());
        },
        [&] { return box.done; },
        [&](MSG& msg) {
            // Keys arrive at the focused button, not at the box, so messages of its direct
            // children count as well. Messages for other windows are left alone.
            if (msg.hwnd != window && GetParent(msg.hwnd) != window)
                return false;
            if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
                box.answer = box.escape;
                box.done = true;
                return true;
            }
            if (msg.message == WM_KEYDOWN && (msg.wParam == VK_TAB || msg.wParam == VK_LEFT || msg.wParam == VK_RIGHT)) {
                // Left and Shift+Tab go back, Right and Tab forward.
                const bool back = msg.wParam == VK_LEFT || (msg.wParam == VK_TAB && GetKeyState(VK_SHIFT) < 0);
                const int count = int(buttonWindows.size());
                const int at = std::max(0, GetDlgCtrlID(GetFocus()) - FirstButtonId);
                // Adding count - 1 steps back without a negative remainder: with two buttons, back
                // from 0 is (0 + 1) % 2 = 1. A focus outside the buttons counts as the first,
                // through the max above.
                const int next = (at + (back ? count - 1 : 1)) % count;
                ::SetFocus(buttonWindows[std::size_t(next)]);
                // The default look moves along with the focus, so the button drawn as default is
                // the one that Enter presses.
                for (int i = 0; i < count; ++i)
                    SendMessageW(buttonWindows[std::size_t(i)], BM_SETSTYLE,
                                 i == next ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
                return true;
            }
            // Tried last, after Esc and the moves between buttons. The upper bound matters because
            // the Enter case returns an index worked out from a window's id, unchecked.
            if (const int index = ButtonOfKey(box, window, msg); index >= 0 && index < int(box.buttons.size())) {
                box.answer = box.buttons[std::size_t(index)].answer;
                box.done = true;
                return true;
            }
            return false;
        });
    ownedBox.Reset();
    // The owner may have been closed or hidden while the loop ran, so it is looked at anew before
    // it is brought to the front.
    if (owner && IsWindow(owner) && IsWindowVisible(owner))
        SetForegroundWindow(owner);
    return box.answer;
}

void ShowProgramMessage(const std::string& text, bool error)
{
    // One button, so OK, Enter and Esc all answer Ok; the result is dropped, as there is nothing
    // to choose.
    RunMessageBox(error ? BoxIcon::Error : BoxIcon::Information, ProgramTitle(), text, {{"OK", ModalAnswer::Ok}},
                  ModalAnswer::Ok);
}

void SystemBeep()
{
    ::MessageBeep(MB_OK);
}
