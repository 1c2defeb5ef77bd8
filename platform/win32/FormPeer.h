#pragma once
// The Windows side of a form: its top-level window, which paints the
// controls without a window of their own and hands them their clicks.

#include "platform/Form.h"
#include "platform/win32/Colours.h"
#include "platform/win32/Dpi.h"
#include "platform/win32/Fonts.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

class ControlPeer;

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
    HWND modalOwner = nullptr;  // the window it is modal over, while it runs
    bool endLoop = false;
    bool painted = false;
    bool fontsGiven = false;  // the fields have their fonts (from the first show on)
    ControlPeer* pressed = nullptr;  // the control a left press began on
    ScopedGdiObject<HBRUSH> brush;  // of the background
    // The window's icons, given as it is first shown (the window does not
    // free them).
    ScopedIcon bigIcon;
    ScopedIcon smallIcon;
    std::wstring accessibleName;                      // empty: the caption
    const std::vector<Control*>* controls = nullptr;  // the form's, bottom first
};

// The window's style for a border.
DWORD StyleOf(FormBorder border);
// What the form's window hears, handed to its form (Form.cpp).
LRESULT HandleFormMessage(FormPeer& peer, UINT message, WPARAM wParam, LPARAM lParam);

// What the windows report to their form (Form.cpp).
// The system's focus arrived on this control's window.
void FocusArrived(FormPeer& form, Control& control, bool byMouse);
// Tab (forwards) or Shift+Tab (backwards) in a control.
void TabPressed(FormPeer& form, bool backwards);
// While true the form drops every key and mouse input.
bool HoldsInput(const FormPeer& form);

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
// The window classes of the layer, registered once.
const wchar_t* FormClass();
