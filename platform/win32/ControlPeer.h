#pragma once
// The Windows side of a control. Its peer is either a window of the system's
// own (an edit, a rich-text field), a child of the form's window, or no
// window at all: the form paints it (paint) and hands it its clicks.

#include "platform/Control.h"
#include "platform/win32/Charset.h"
#include "platform/win32/Colours.h"
#include "platform/win32/Dpi.h"
#include "platform/win32/Fonts.h"
#include "platform/win32/PictureFile.h"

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
    ScopedGdiObject<HBRUSH> brush;  // of the background, for a window's own painting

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

// The peer of a control's own window (an edit's), or null.
ControlPeer* PeerOfWindow(HWND window);
