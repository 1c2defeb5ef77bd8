/*
 * Runs a single-line text field on the EDIT window its peer holds. Text, selection and read-only
 * state are read from that window each time; the length limit is kept in the peer. Typing reaches
 * the peer's changed callback through the form's WM_COMMAND, while SetText calls it directly.
 */
#include "platform/Edit.h"

#include "platform/win32/ControlPeer.h"
#include "platform/win32/FormPeer.h"

#include <algorithm>

namespace {

HWND WindowOf(const Control& control)
{
    return control.Peer().window;
}

std::wstring TextOf(HWND window)
{
    // One place more than the length, for the null that GetWindowTextW writes; the resize then
    // cuts it off.
    std::wstring text(std::size_t(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(std::size_t(GetWindowTextW(window, text.data(), int(text.size()))));
    return text;
}

} // namespace

Edit::Edit(Form& owner, std::string name, Control* parent)
    : CustomEdit(owner, std::move(name), std::make_unique<ControlPeer>(L"EDIT", ES_AUTOHSCROLL), parent)
{
    BindTyping(Peer().keyPress, Peer().changed);
}

Edit::~Edit() = default;

std::string Edit::Text() const
{
    return BytesOfWide(TextOf(WindowOf(*this)));
}

void Edit::SetText(const std::string& text)
{
    const std::wstring wide = WideOfBytes(text);
    if (wide == TextOf(WindowOf(*this)))
        return;
    // While this count is above zero the form ignores the EN_CHANGE that SetWindowTextW causes, so
    // changed runs once, below, not twice.
    ++Peer().programEdits;
    SetWindowTextW(WindowOf(*this), wide.c_str());
    --Peer().programEdits;
    if (Peer().changed)
        Peer().changed();
}

void Edit::SetMaxLength(int maxLength)
{
    // A negative limit becomes 0, which the control takes as its own largest length, not as an
    // empty field.
    Peer().maxLength = std::max(0, maxLength);
    SendMessageW(WindowOf(*this), EM_SETLIMITTEXT, WPARAM(Peer().maxLength), 0);
}

int Edit::MaxLength() const
{
    return Peer().maxLength;
}

void Edit::SetReadOnly(bool readOnly)
{
    SendMessageW(WindowOf(*this), EM_SETREADONLY, readOnly, 0);
}

bool Edit::ReadOnly() const
{
    return (GetWindowLongPtrW(WindowOf(*this), GWL_STYLE) & ES_READONLY) != 0;
}

void Edit::SetBorder(bool border)
{
    Peer().SetBorder(border);
}

int Edit::SelStart() const
{
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(WindowOf(*this), EM_GETSEL, WPARAM(&start), LPARAM(&end));
    return int(start);
}

void Edit::SetSelStart(int start)
{
    const int length = GetWindowTextLengthW(WindowOf(*this));
    const int at = std::clamp(start, 0, length);
    SendMessageW(WindowOf(*this), EM_SETSEL, WPARAM(at), LPARAM(at));
}

int Edit::SelLength() const
{
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(WindowOf(*this), EM_GETSEL, WPARAM(&start), LPARAM(&end));
    return int(end - start);
}

void Edit::SetSelLength(int length)
{
    const int start = SelStart();
    // In a text of 5 with the start at 3, a length of 10 ends at 5 and selects 2.
    const int end = std::clamp(start + std::max(0, length), 0, GetWindowTextLengthW(WindowOf(*this)));
    SendMessageW(WindowOf(*this), EM_SETSEL, WPARAM(start), LPARAM(end));
}

void Edit::Entering(bool byMouse)
{
    // 0 to -1 selects the whole text; a click keeps its own caret.
    if (!byMouse)
        SendMessageW(WindowOf(*this), EM_SETSEL, 0, -1);
}
