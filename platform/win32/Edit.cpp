#include "platform/Edit.h"

#include "platform/win32/ControlPeer.h"
#include "platform/win32/FormPeer.h"

#include <algorithm>

namespace {

HWND windowOf(const Control& control)
{
    return control.Peer().window;
}

std::wstring textOf(HWND window)
{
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
    return BytesOfWide(textOf(windowOf(*this)));
}

void Edit::SetText(const std::string& text)
{
    const std::wstring wide = WideOfBytes(text);
    if (wide == textOf(windowOf(*this)))
        return;
    ++Peer().programEdits;
    SetWindowTextW(windowOf(*this), wide.c_str());
    --Peer().programEdits;
    if (Peer().changed)
        Peer().changed();
}

void Edit::SetMaxLength(int maxLength)
{
    Peer().maxLength = std::max(0, maxLength);
    SendMessageW(windowOf(*this), EM_SETLIMITTEXT, WPARAM(Peer().maxLength), 0);
}

int Edit::MaxLength() const
{
    return Peer().maxLength;
}

void Edit::SetReadOnly(bool readOnly)
{
    SendMessageW(windowOf(*this), EM_SETREADONLY, readOnly, 0);
}

bool Edit::ReadOnly() const
{
    return (GetWindowLongPtrW(windowOf(*this), GWL_STYLE) & ES_READONLY) != 0;
}

void Edit::SetBorder(bool border)
{
    Peer().SetBorder(border);
}

int Edit::SelStart() const
{
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(windowOf(*this), EM_GETSEL, WPARAM(&start), LPARAM(&end));
    return int(start);
}

void Edit::SetSelStart(int start)
{
    const int length = GetWindowTextLengthW(windowOf(*this));
    const int at = std::clamp(start, 0, length);
    SendMessageW(windowOf(*this), EM_SETSEL, WPARAM(at), LPARAM(at));
}

int Edit::SelLength() const
{
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(windowOf(*this), EM_GETSEL, WPARAM(&start), LPARAM(&end));
    return int(end - start);
}

void Edit::SetSelLength(int length)
{
    const int start = SelStart();
    const int end = std::clamp(start + std::max(0, length), 0, GetWindowTextLengthW(windowOf(*this)));
    SendMessageW(windowOf(*this), EM_SETSEL, WPARAM(start), LPARAM(end));
}

void Edit::Entering(bool byMouse)
{
    if (!byMouse)
        SendMessageW(windowOf(*this), EM_SETSEL, 0, -1);
}
