#pragma once
// The Windows side of controls and forms. A form's peer is its top-level
// window. A control's peer is either a window of the system's own (an edit,
// a rich-text field), a child of the form's window, or no window at all: the
// form paints it (paint) and hands it its clicks.

#include "platform/Control.h"
#include "platform/Form.h"
#include "platform/win32/Text.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

class ControlPeer {
public:
    // A control without a window of its own.
    ControlPeer() = default;
    // A control on a window of this class and style, which the control makes
    // as it joins its form.
    ControlPeer(const wchar_t* windowClass, DWORD style) : windowClass(windowClass), style(style) {}
    ~ControlPeer();
    ControlPeer(const ControlPeer&) = delete;
    ControlPeer& operator=(const ControlPeer&) = delete;

    const wchar_t* windowClass = nullptr;
    DWORD style = 0;
    HWND window = nullptr;
    WNDPROC systemProc = nullptr;  // the class's own, under ours

    Control* control = nullptr;
    FormPeer* form = nullptr;
    ControlPeer* parent = nullptr;  // the panel it sits in
    RECT bounds{};                  // in the parent's coordinates
    bool visible = true;
    bool mouseTransparent = false;  // clicks go through it (lines)
    Cursor cursor = Cursor::Arrow;

    bool hasBackground = false;
    TColour background = 0;
    bool fillsBackground = true;
    TColour textColour = 0;
    bool hasFont = false;
    FontSpec font;
    HBRUSH brush = nullptr;

    // Painting and clicks of a control without a window; area in the form's
    // client coordinates.
    std::function<void(HDC dc, const RECT& area)> paint;
    std::function<void()> clicked;
    std::wstring caption;  // a label's text as shown
    // A label's size, in the layout's pixels, as last measured, and the font
    // and text it was measured in.
    SIZE measuredSize{};
    HFONT measuredFont = nullptr;
    std::wstring measuredCaption;
    bool centred = false;
    DibPicture picture;    // a picture's, owned

    // Typing, of an edit: a typed byte in, the byte to type out (0: none).
    std::function<unsigned char(unsigned char)> keyPress;
    std::function<void()> changed;
    int programEdits = 0;   // while above 0, changes are the program's own
    bool mousePressing = false;
    int maxLength = 0;
    int updateDepth = 0;    // nested updates of a rich-text field
    bool richText = false;  // a rich-text field (it paints its own background)

    // What screen readers are told (Accessibility.cpp).
    enum class Reading {
        Default,     // a field as a text, a label as its caption
        PushButton,  // a command: press runs it
        LeftOut,     // decoration, or a picture that its focus proxy stands for
    };
    std::wstring accessibleName;
    Reading reading = Reading::Default;
    std::function<void()> press;         // a push button's
    const ControlPeer* place = nullptr;  // a focus proxy's picture

    // The place of the control in the form's client area, in screen pixels
    // (bounds scaled to the form's DPI).
    RECT FormRect() const;
    int Dpi() const;
    // The form moved to a screen of another DPI: font, picture, size and
    // place anew.
    void Rescale();
    std::function<void()> refit;  // the control's FontChanged
    bool hasPicture = false;
    PixelPicture art{};
    bool Shown() const;
    HFONT Font() const;
    // Repaints what the form paints for it.
    void Invalidate() const;
    void ApplyFont() const;
    // The one-pixel border of a field's window, or none.
    void SetBorder(bool border) const;
};

class FormPeer {
public:
    explicit FormPeer(Form& form);
    ~FormPeer();
    FormPeer(const FormPeer&) = delete;
    FormPeer& operator=(const FormPeer&) = delete;

    Form& form;
    HWND window = nullptr;
    TColour background;
    FontSpec defaultFont = DefaultFont();
    FormBorder border = FormBorder::Single;
    std::string caption;
    int clientWidth = 0;   // in the layout's pixels
    int clientHeight = 0;
    int dpi = LayoutDpi;   // of the monitor the window is on
    bool inModalLoop = false;
    bool endLoop = false;
    bool painted = false;
    bool fontsGiven = false;  // the fields have their fonts (from the first show on)
    ControlPeer* pressed = nullptr;  // the control a left press began on
    HBRUSH brush = nullptr;
    std::wstring accessibleName;                      // empty: the caption
    const std::vector<Control*>* controls = nullptr;  // the form's, bottom first
};

// What the windows report to their form (Form.cpp).
// The system's focus arrived on this control's window.
void FocusArrived(FormPeer& form, Control& control, bool byMouse);
// Tab (forwards) or Shift+Tab (backwards) in a control.
void TabPressed(FormPeer& form, bool backwards);
// While true the form drops every key and mouse input.
bool HoldsInput(const FormPeer& form);

// The window of the modal box or form open now, if any (Dialogs.cpp and
// Form.cpp put theirs here while they run).
HWND& OpenModalBox();
// The last form shown that is still visible.
HWND LastShownForm();
// Runs a modal loop for box until done() or WM_QUIT (which stays queued for
// the outer loop): every other window of the thread is disabled, then
// started() runs (it shows the box), then messages are dispatched, those
// that filter takes aside excepted; the windows are enabled again before the
// loop returns.
void RunModalLoop(HWND box, const std::function<void()>& started, const std::function<bool()>& done,
                  const std::function<bool(MSG&)>& filter = {});

// The session is about to end (a logout or shutdown): the application's
// OnEnding runs, as before the program is ended.
void SessionEnding();

// A box with the program's title, the text and OK: information, or an
// error (Console.cpp shows the command line's answers in it).
void ShowProgramMessage(const std::string& text, bool error);

// Screen readers (Accessibility.cpp). The objects that answer WM_GETOBJECT
// for a form's client area, a field's window and a box (caption and text);
// 0 lets the system answer.
LRESULT AccessibleFormObject(HWND form, WPARAM wParam, LPARAM lParam);
LRESULT AccessibleFieldObject(HWND field, WPARAM wParam, LPARAM lParam);
LRESULT AccessibleBoxObject(HWND box, const std::wstring& text, WPARAM wParam, LPARAM lParam);
// A reader's request (a press, a focus) runs as input: posted to the form's
// window as this message, which runs the requests waiting for it, unless a
// modal box lies over the window.
constexpr UINT AccessibleRequestMessage = WM_APP + 2;
void RunAccessibleRequests(HWND form);
// The form's window goes: its waiting requests with it.
void ForgetAccessibleRequests(HWND form);
// The peer of a control's own window (an edit's), or null.
ControlPeer* PeerOfWindow(HWND window);

// The window classes of the layer, registered once.
const wchar_t* FormClass();
