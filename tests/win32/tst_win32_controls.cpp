// The window layer on Windows: what the handlers rely on, through the
// system's own messages, as typing, clicks and the focus arrive.
#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include <doctest/doctest.h>

#include "art/ArtData.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Edit.h"
#include "platform/Form.h"
#include "platform/Label.h"
#include "platform/Picture.h"
#include "platform/RichEdit.h"
#include "platform/Timer.h"
#include "platform/win32/TestAccess.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// argv ends with a null pointer, as main's would, and program is a writable array because argv
// holds char*, not const char*.
int argc = 1;
char program[] = "tst_win32_controls";
char* argv[] = {program, nullptr};
// Built before doctest's main runs the first test and shared by the tests. A handler set on it
// outlives the test that set it, so a test whose handler captures locals has to clear it before it
// ends.
Application application(argc, argv);

// Types one character into the control's window as the keyboard would.
void Type(const Control& control, wchar_t ch)
{
    // SendMessageW calls the window procedure directly and returns when it is done, so a test can
    // check the result on its next line without pumping the queue.
    SendMessageW(WindowOf(control), WM_CHAR, WPARAM(ch), 1);
}

// Runs what the message queue holds now.
void Pump()
{
    // PeekMessageW returns at once when the queue is empty, so this ends instead of waiting as
    // GetMessageW would. Messages posted by the handlers it runs are taken in the same loop.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Later checks rely on this 300 by 200 client area: the points clicked inside it and the sizes
// expected at each DPI, such as 450 by 300 at 144.
struct Window : Form {
    Window() : Form("Window") { SetClientSize(300, 200); }
};

// Runs act on the confirmation box once it is open, from a timer (which
// ticks while the box's modal loop runs).
struct WhenConfirmationOpens {
    // Must be constructed before the call that opens the box, and live until that call returns.
    // The handler keeps its own copy of act, but whatever act captures by reference has to outlive
    // this object. A tick that finds no box does nothing and the next one looks again; since the
    // timer repeats, act can run more than once if the box stays open.
    explicit WhenConfirmationOpens(std::function<void(HWND)> act)
    {
        timer.SetInterval(100);
        timer.OnTimer = [act] {
            if (HWND box = FindWindowW(L"MoneditBox", L"Confirm"))
                act(box);
        };
    }
    Timer timer;
};

} // namespace

TEST_CASE("an edit reports real changes only, synchronously, and nested changes too")
{
    Window form;
    Edit edit(form, "edit");
    std::vector<std::string> seen;
    edit.OnChange = [&] {
        seen.push_back(edit.Text());
        // Setting "ABC" from here runs this handler again before the outer SetText returns.
        // Recording the text first keeps the order "abc", "ABC", and the nested call stops there
        // because "ABC" no longer matches.
        if (edit.Text() == "abc")
            edit.SetText("ABC");
    };
    edit.SetText("x");
    CHECK(seen == std::vector<std::string>{"x"});
    edit.SetText("x");
    CHECK(seen.size() == 1);
    edit.SetText("abc");
    CHECK(seen == std::vector<std::string>{"x", "abc", "ABC"});
    CHECK(edit.Text() == "ABC");
    // Windows-1252 bytes come back as they went in.
    edit.SetText("\xe9\x80\x9f");
    CHECK(edit.Text() == "\xe9\x80\x9f");
}

TEST_CASE("typed characters pass the key-press first: kept, changed or discarded")
{
    Window form;
    Edit edit(form, "edit");
    std::vector<char> offered;
    edit.OnKeyPress = [&](char& key) {
        // The character is recorded before it is altered, so the list shows what was typed and the
        // edit's text shows what was let through.
        offered.push_back(key);
        if (key == 'x')
            key = 0;
        else if (key == 'a')
            key = 'b';
    };
    int changes = 0;
    edit.OnChange = [&] { ++changes; };
    // 'a' goes in as 'b', 'x' is dropped and 'c' is kept. The euro sign, U+20AC, reaches the
    // handler as its Windows-1252 byte 0x80. Enter is offered too but adds no text, which leaves
    // three changes for five characters.
    for (wchar_t ch : {L'a', L'x', L'c', L'\x20AC', L'\r'})
        Type(edit, ch);
    CHECK(edit.Text() == "bc\x80");
    CHECK(offered == std::vector<char>{'a', 'x', 'c', '\x80', KeyEnter});
    CHECK(changes == 3);

    // The text is three characters long here, so a limit of four lets 'd' in and turns 'e' away.
    edit.SetMaxLength(4);
    for (wchar_t ch : {L'd', L'e'})
        Type(edit, ch);
    // The literal is split because 'd' is a hexadecimal digit: written together, it would be read
    // as part of the \x escape.
    CHECK(edit.Text() == "bc\x80" "d");
    CHECK(edit.MaxLength() == 4);
}

TEST_CASE("the form moves the focus: exit before enter, a move from an exit goes on, Tab walks the order")
{
    Window form;
    Edit a(form, "a");
    Edit b(form, "b");
    Edit c(form, "c");
    a.SetBounds(0, 0, 50, 20);
    b.SetBounds(0, 30, 50, 20);
    c.SetBounds(0, 60, 50, 20);
    // The order differs from the order of creation, so Tab from a has to reach c; going to b would
    // mean the list was ignored.
    form.SetTabOrder({&a, &c, &b});
    std::vector<std::string> steps;
    for (Edit* e : {&a, &b, &c}) {
        // e is captured by value because the loop variable is gone when the handlers run.
        e->OnEnter = [&steps, e] { steps.push_back("enter " + e->Name()); };
        e->OnExit = [&steps, e] { steps.push_back("exit " + e->Name()); };
    }
    form.Show();
    Pump();
    CHECK(form.ActiveControl() == &a);
    CHECK(GetFocus() == WindowOf(a));

    // Drops what showing the form recorded, so that the next check sees the Tab move alone.
    steps.clear();
    SendMessageW(WindowOf(a), WM_KEYDOWN, VK_TAB, 1);
    CHECK(steps == std::vector<std::string>{"exit a", "enter c"});
    CHECK(GetFocus() == WindowOf(c));

    // Focus that the system gives a control (a click, another program) goes
    // the same way.
    steps.clear();
    // This is the system's own SetFocus, not the control's method, so the form learns of the move
    // through the focus messages.
    SetFocus(WindowOf(b));
    CHECK(steps == std::vector<std::string>{"exit c", "enter b"});
    CHECK(form.ActiveControl() == &b);

    steps.clear();
    // The move asked for is b to a, but b's exit sends the focus to c. The list must then hold no
    // "enter a" and no second "exit b".
    b.OnExit = [&] {
        steps.push_back("exit b");
        c.SetFocus();
    };
    a.SetFocus();
    CHECK(steps == std::vector<std::string>{"exit b", "enter c"});
    CHECK(form.ActiveControl() == &c);
    CHECK(GetFocus() == WindowOf(c));

    // Entering by the keyboard selects the whole text.
    a.SetText("hello");
    a.SetFocus();
    CHECK(a.SelStart() == 0);
    CHECK(a.SelLength() == 5);
}

TEST_CASE("a rich-text field colours its selection, and typing at an empty one")
{
    Window form;
    RichEdit edit(form, "rich");
    edit.SetBounds(0, 0, 200, 20);
    int changes = 0;
    edit.OnChange = [&] { ++changes; };
    edit.SetLine0("abc");
    CHECK(edit.Line0() == "abc");
    CHECK(changes == 1);
    edit.SetLine0("abc");
    CHECK(changes == 1);

    edit.SetSelStart(1);
    edit.SetSelLength(1);
    edit.SetSelColour(ClRed);
    // The selection covers 'b' alone, so 'a' must keep its colour. Start and length are checked
    // after the two colour reads, because reading a character's colour must not disturb the
    // selection.
    CHECK(edit.CharColour(0) != ClRed);
    CHECK(edit.CharColour(1) == ClRed);
    CHECK(edit.SelStart() == 1);
    CHECK(edit.SelLength() == 1);

    // Position 3 is the end of "abc", with nothing selected, so the colour has no text to apply to
    // and is kept for the next character typed.
    edit.SetSelStart(3);
    edit.SetSelColour(ClBlue);
    CHECK(edit.TypingColour() == ClBlue);
    Type(edit, L'd');
    CHECK(edit.Line0() == "abcd");
    CHECK(edit.CharColour(3) == ClBlue);
    CHECK(edit.Line0Colours().size() == 4);
    // The first SetLine0 and the typed 'd' make two; setting a colour does not count as a change.
    CHECK(changes == 2);

    // The new text takes the colour of the text it replaces; line breaks
    // stay in the line.
    edit.SetSelStart(0);
    edit.SetSelLength(4);
    edit.SetSelColour(ClGreen);
    edit.SetLine0("x\r\ny");
    CHECK(edit.Line0() == "x\r\ny");
    CHECK(edit.LineCount() == 1);
    CHECK(edit.CharColour(0) == ClGreen);
}

TEST_CASE("timers tick while a modal form is open, and its result ends the loop")
{
    Window form;
    Timer timer;
    timer.SetInterval(100);
    int ticks = 0;
    timer.OnTimer = [&] {
        // The third tick sets the result. A count of exactly 3 afterwards shows that the loop
        // ended before a fourth tick.
        if (++ticks == 3)
            form.SetModalResult(7);
    };
    CHECK(form.ShowModal() == 7);
    CHECK(ticks == 3);
    CHECK_FALSE(form.Visible());
}

TEST_CASE("the boxes: Enter takes the default, Esc answers No, the close button gives no answer")
{
    // Each case is one message, its wParam, and the answer AskConfirmation must return for it.
    struct Case {
        UINT message;
        WPARAM key;
        ModalAnswer confirm;
    };
    const Case cases[] = {
        {WM_KEYDOWN, VK_RETURN, ModalAnswer::Yes},
        {WM_KEYDOWN, VK_ESCAPE, ModalAnswer::No},
        {WM_CHAR, L'n', ModalAnswer::No},
        {WM_CLOSE, 0, ModalAnswer::None},
    };
    for (const Case& c : cases) {
        const WhenConfirmationOpens answer([&](HWND box) {
            // Posted, not sent, so that the box's own loop handles it after the timer's handler
            // has returned. Keys go to the control holding the focus inside the box, while the
            // close message goes to the box itself.
            PostMessageW(c.message == WM_CLOSE ? box : GetFocus(), c.message, c.key, 1);
        });
        CHECK(AskConfirmation("Sure?") == c.confirm);
    }
}

TEST_CASE("a box belongs to the last form shown that is still visible, not to one hidden again, and sits in "
          "the middle of the screen wherever that form was moved")
{
    Window main;
    main.Show();
    // Puts the form away from the centre, so a box placed relative to its owner would fail the
    // position checks below.
    SetWindowPos(WindowOf(main), nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // Shown over it, then gone again, as the About box goes.
    Window about;
    Timer close;
    close.SetInterval(50);
    close.OnTimer = [&] { about.SetModalResult(1); };
    about.ShowModal();
    // Stops the timer before the next box opens; its ticks would otherwise go on setting a result
    // on the hidden form.
    close.SetEnabled(false);
    REQUIRE_FALSE(about.Visible());

    HWND owner = nullptr;
    RECT box{};
    const WhenConfirmationOpens look([&](HWND window) {
        // Owner and rectangle are read while the box is open, since its window is gone once
        // AskConfirmation returns. The close message comes last for the same reason.
        owner = GetWindow(window, GW_OWNER);
        GetWindowRect(window, &box);
        PostMessageW(window, WM_CLOSE, 0, 0);
    });
    AskConfirmation("Sure?");
    CHECK(owner == WindowOf(main));
    // Whole-number division, as in the form's own centring: on a screen 1920 wide, a box 401 wide
    // would start at 1519 / 2 = 759.
    CHECK(box.left == (GetSystemMetrics(SM_CXSCREEN) - (box.right - box.left)) / 2);
    CHECK(box.top == (GetSystemMetrics(SM_CYSCREEN) - (box.bottom - box.top)) / 2);
}

TEST_CASE("a picture clicks once for a click and once for a double click; a form opens centred")
{
    Window form;
    Picture picture(form, "picture");
    picture.SetBounds(10, 10, 50, 50);
    picture.SetImage(ArtPixels(ArtPicture::OK));
    Label label(form, "label");
    label.SetCaption("A && B");
    // The label was given no bounds, so its size has to come from its caption, even before the
    // form is shown.
    const Bounds shown = label.GetBounds();
    CHECK(shown.width > 0);
    CHECK(shown.height > 0);
    int clicks = 0;
    picture.OnClick = [&] { ++clicks; };
    form.Show();
    HWND window = WindowOf(form);
    // Client coordinates inside the picture, which spans 10 to 60 both ways. The mouse messages go
    // to the form's window, and the form has to find the picture under the point.
    const LPARAM at = MAKELPARAM(20, 20);
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(window, WM_LBUTTONUP, 0, at);
    CHECK(clicks == 1);
    // Windows replaces the second press of a double click with this message, and a button release
    // still follows it. That release must not count as another click.
    SendMessageW(window, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    SendMessageW(window, WM_LBUTTONUP, 0, at);
    CHECK(clicks == 1);
    // Released elsewhere is no click.
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    // The point (200, 150) is still inside the form's client area but outside the picture.
    SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(200, 150));
    CHECK(clicks == 1);

    RECT client;
    GetClientRect(window, &client);
    CHECK(client.right == 300);
    CHECK(client.bottom == 200);
    RECT frame;
    GetWindowRect(window, &frame);
    CHECK(frame.left == (GetSystemMetrics(SM_CXSCREEN) - (frame.right - frame.left)) / 2);
    CHECK(frame.top == (GetSystemMetrics(SM_CYSCREEN) - (frame.bottom - frame.top)) / 2);
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    CHECK((style & WS_MINIMIZEBOX) != 0);
    CHECK((style & (WS_MAXIMIZEBOX | WS_THICKFRAME)) == 0);
}

TEST_CASE("a paste into a rich-text field waits for its key-press, which may refuse it")
{
    Window form;
    RichEdit edit(form, "rich");
    edit.SetBounds(0, 0, 200, 20);
    bool refuse = true;
    edit.OnKeyPress = [&](char& key) {
        // 22 is the control character that Ctrl+V produces, V being the 22nd letter.
        if (key == 22 && refuse)
            key = 0;
    };
    const std::wstring pasted = L"zz";
    REQUIRE(OpenClipboard(nullptr));
    EmptyClipboard();
    // Clipboard text needs its terminating null, hence the one extra character: (2 + 1) * 2 = 6
    // bytes. The memory must be movable, and it belongs to the system once SetClipboardData has
    // accepted it, so it is not freed here.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (pasted.size() + 1) * sizeof(wchar_t));
    std::memcpy(GlobalLock(memory), pasted.c_str(), (pasted.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(memory);
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();

    // Ctrl held, as the keyboard would have it, then V and its character.
    BYTE keys[256];
    GetKeyboardState(keys);
    // The high bit means the key is down. The table belongs to this thread and keeps its state, so
    // it is put back at the end; otherwise later tests would type with Ctrl held.
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    const auto pressCtrlV = [&] {
        // The key-down comes before the key-press has been asked, so it must not paste by itself:
        // a refused press leaves the line empty. An accepted one gives "zz" once, not twice.
        SendMessageW(WindowOf(edit), WM_KEYDOWN, 'V', 1);
        SendMessageW(WindowOf(edit), WM_CHAR, 22, 1);
    };
    pressCtrlV();
    CHECK(edit.Line0().empty());
    refuse = false;
    pressCtrlV();
    CHECK(edit.Line0() == "zz");
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
}

TEST_CASE("the event loop runs until the main form closes; a session's end runs OnEnding first")
{
    Window form;
    int ended = 0;
    application.OnEnding = [&] { ++ended; };
    Timer timer;
    timer.SetInterval(100);
    timer.OnTimer = [&] {
        // Switched off first so that the sequence runs a single time.
        timer.SetEnabled(false);
        SendMessageW(WindowOf(form), WM_ENDSESSION, TRUE, 0);
        form.Close();
    };
    CHECK(application.Run(form) == 0);
    // One run for the session's end; the Close that follows adds no other.
    CHECK(ended == 1);
    CHECK_FALSE(form.Visible());
    // The handler refers to a local of this test, and application lives on after it.
    application.OnEnding = nullptr;
}

TEST_CASE("a logout asks nothing: OnEnding runs at its query, which is answered yes, and again at its end, "
          "which ends the loop")
{
    Window form;
    int ended = 0;
    int asked = 0;
    application.OnEnding = [&] { ++ended; };
    // Counts how often the form asks whether it may close; a logout must leave this at zero.
    form.OnCloseQuery = [&](bool&) { ++asked; };
    LRESULT query = FALSE;
    int endedAtQuery = 0;
    bool visibleAfterQuery = false;
    Timer timer;
    timer.SetInterval(100);
    timer.OnTimer = [&] {
        timer.SetEnabled(false);
        query = SendMessageW(WindowOf(form), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
        // Kept between the two messages to tell them apart: one run of OnEnding by the query, a
        // second by the end itself. The form must still be visible here, as the query alone does
        // not close it.
        endedAtQuery = ended;
        visibleAfterQuery = form.Visible();
        // Nothing calls Close in this test, so this message alone has to end the loop and let Run
        // return.
        SendMessageW(WindowOf(form), WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    };
    CHECK(application.Run(form) == 0);
    CHECK(query == TRUE);
    CHECK(endedAtQuery == 1);
    CHECK(visibleAfterQuery);
    CHECK(ended == 2);
    CHECK(asked == 0);
    CHECK_FALSE(form.Visible());
    application.OnEnding = nullptr;
}

TEST_CASE("moved to a monitor of another DPI, a form scales its client area, controls, fonts and pictures")
{
    Window form;
    Picture picture(form, "picture");
    picture.SetBounds(10, 10, 66, 22);
    picture.SetImage(ArtPixels(ArtPicture::OK));
    Label label(form, "label");
    label.SetBounds(10, 60, 0, 0);
    label.SetCaption("Monster Number :");
    Edit edit(form, "edit");
    edit.SetBounds(10, 100, 101, 21);
    int clicks = 0;
    picture.OnClick = [&] { ++clicks; };
    form.Show();
    HWND window = WindowOf(form);
    const Bounds labelAt96 = label.GetBounds();

    // The rectangles hold edges in client coordinates, not widths. The edit's right edge is 10 +
    // 101 = 111, and at 144 DPI 111 * 1.5 = 166.5 becomes 167. The font goes from 11 to 16.5 and
    // is cut to 16; its negative sign means character height in a LOGFONTW. The last case returns
    // to 96 and must give the starting numbers, so no rounding may be carried from one DPI to the
    // next.
    struct Expected {
        int dpi;
        RECT client;
        RECT edit;
        LONG fontHeight;
        SIZE picture;
    };
    // Each edge scaled on its own, to the nearest pixel; the font's height
    // rounded down.
    const Expected cases[] = {
        {144, {0, 0, 450, 300}, {15, 150, 167, 182}, -16, {99, 33}},
        {192, {0, 0, 600, 400}, {20, 200, 222, 242}, -22, {132, 44}},
        {96, {0, 0, 300, 200}, {10, 100, 111, 121}, -11, {66, 22}},
    };
    for (const Expected& e : cases) {
        CAPTURE(e.dpi);
        SIZE wanted{};
        CHECK(SendMessageW(window, 0x02E4 /* WM_GETDPISCALEDSIZE */, WPARAM(e.dpi), LPARAM(&wanted)) == TRUE);
        RECT frame;
        GetWindowRect(window, &frame);
        // The rectangle passed is the frame as it stands, still at the old size. The form must
        // keep its corner but work out the new size itself for the client checks to hold.
        SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(e.dpi, e.dpi), LPARAM(&frame));
        RECT client;
        GetClientRect(window, &client);
        CHECK(client.right == e.client.right);
        CHECK(client.bottom == e.client.bottom);
        RECT now;
        GetWindowRect(window, &now);
        CHECK(now.left == frame.left);
        CHECK(now.top == frame.top);
        // The size asked for holds the client area with a frame (which Wine
        // draws at its own DPI: the frame it reports is not checked).
        CHECK(wanted.cx > e.client.right);
        CHECK(wanted.cy > e.client.bottom);

        RECT field;
        GetWindowRect(WindowOf(edit), &field);
        // From screen to client coordinates; the RECT is passed as its two corner points.
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&field), 2);
        CHECK(field.left == e.edit.left);
        CHECK(field.top == e.edit.top);
        CHECK(field.right == e.edit.right);
        CHECK(field.bottom == e.edit.bottom);
        LOGFONTW font{};
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(WindowOf(edit), WM_GETFONT, 0, 0)), sizeof font, &font);
        CHECK(font.lfHeight == e.fontHeight);

        CHECK(picture.Peer().picture.width == e.picture.cx);
        CHECK(picture.Peer().picture.height == e.picture.cy);
        const int before = clicks;
        // At 144 DPI the x of 70 becomes 105, which is past the picture's unscaled right edge of
        // 76. The click counts only if the hit test uses the scaled bounds.
        const LPARAM inside = MAKELPARAM(ScaledLength(70, e.dpi), ScaledLength(25, e.dpi));
        SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, inside);
        SendMessageW(window, WM_LBUTTONUP, 0, inside);
        CHECK(clicks == before + 1);

        // The label is measured anew in the font of the DPI, and its text
        // fits in its place.
        const RECT place = label.Peer().FormRect();
        HDC dc = GetDC(window);
        // The font belongs to the label, so it is only borrowed: the old one is selected again
        // before the device context is released.
        HGDIOBJ old = SelectObject(dc, label.Peer().Font());
        SIZE text{};
        GetTextExtentPoint32W(dc, L"Monster Number :", 16, &text);
        SelectObject(dc, old);
        ReleaseDC(window, dc);
        CHECK(text.cx <= place.right - place.left);
        CHECK(text.cy <= place.bottom - place.top);
    }
    // After 144 and 192 the form is back at 96, and the label must have the size measured before
    // the first move.
    const Bounds labelBack = label.GetBounds();
    CHECK(labelBack.width == labelAt96.width);
    CHECK(labelBack.height == labelAt96.height);
}
