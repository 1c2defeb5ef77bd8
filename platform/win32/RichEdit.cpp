#include "platform/RichEdit.h"

#include "platform/win32/ControlPeer.h"
#include "platform/win32/FormPeer.h"
#include "platform/win32/SystemLibraries.h"

#include <richedit.h>

#include <algorithm>

namespace {

HWND windowOf(const Control& control)
{
    return control.Peer().window;
}

// Line breaks inside a record's text would split the field's line; the field
// keeps them as these stand-ins, so that every byte comes back.
constexpr wchar_t LineFeedStandIn = 0xE00A;
constexpr wchar_t ReturnStandIn = 0xE00D;

std::wstring lineOfBytes(const std::string& bytes)
{
    std::wstring text = WideOfBytes(bytes);
    for (wchar_t& ch : text) {
        if (ch == L'\n')
            ch = LineFeedStandIn;
        else if (ch == L'\r')
            ch = ReturnStandIn;
    }
    return text;
}

std::string bytesOfLine(std::wstring text)
{
    for (wchar_t& ch : text) {
        if (ch == LineFeedStandIn)
            ch = L'\n';
        else if (ch == ReturnStandIn)
            ch = L'\r';
    }
    return BytesOfWide(text);
}

const wchar_t* richEditClass()
{
    static const bool loaded = LoadSystemLibrary(L"riched20.dll") != nullptr;
    (void)loaded;
    return RICHEDIT_CLASSW;
}

CHARRANGE selectionOf(HWND window)
{
    CHARRANGE range{};
    SendMessageW(window, EM_EXGETSEL, 0, LPARAM(&range));
    return range;
}

void select(HWND window, LONG start, LONG end)
{
    CHARRANGE range{start, end};
    SendMessageW(window, EM_EXSETSEL, 0, LPARAM(&range));
}

int lengthOf(HWND window)
{
    GETTEXTLENGTHEX how{GTL_NUMCHARS | GTL_PRECISE, 1200};
    return int(SendMessageW(window, EM_GETTEXTLENGTHEX, WPARAM(&how), 0));
}

std::wstring line0Of(HWND window)
{
    std::wstring text(std::size_t(lengthOf(window)) + 1, L'\0');
    GETTEXTEX how{};
    how.cb = DWORD(text.size() * sizeof(wchar_t));
    how.flags = GT_DEFAULT;
    how.codepage = 1200;
    text.resize(std::size_t(SendMessageW(window, EM_GETTEXTEX, WPARAM(&how), LPARAM(text.data()))));
    if (const auto end = text.find_first_of(L"\r\n"); end != std::wstring::npos)
        text.resize(end);
    return text;
}

TColour colourOfSelection(HWND window)
{
    CHARFORMAT2W format{};
    format.cbSize = sizeof format;
    format.dwMask = CFM_COLOR;
    SendMessageW(window, EM_GETCHARFORMAT, SCF_SELECTION, LPARAM(&format));
    return TColour(format.crTextColor);
}

// The program's own edits of the field: no change is reported from them.
class ProgramEdit {
public:
    explicit ProgramEdit(ControlPeer& peer) : peer_(peer) { ++peer_.programEdits; }
    ~ProgramEdit() { --peer_.programEdits; }
    ProgramEdit(const ProgramEdit&) = delete;
    ProgramEdit& operator=(const ProgramEdit&) = delete;

private:
    ControlPeer& peer_;
};

// Reads without moving what the user sees: the selection comes back.
class KeptSelection {
public:
    explicit KeptSelection(HWND window) : window_(window), range_(selectionOf(window)) {}
    ~KeptSelection() { SendMessageW(window_, EM_EXSETSEL, 0, LPARAM(&range_)); }
    KeptSelection(const KeptSelection&) = delete;
    KeptSelection& operator=(const KeptSelection&) = delete;

private:
    HWND window_;
    CHARRANGE range_;
};

} // namespace

RichEdit::RichEdit(Form& owner, std::string name, Control* parent)
    : CustomEdit(owner, std::move(name), std::make_unique<ControlPeer>(richEditClass(), ES_AUTOHSCROLL),
                 parent)
{
    Peer().richText = true;
    HWND window = windowOf(*this);
    SendMessageW(window, EM_SETEVENTMASK, 0, ENM_CHANGE);
    SendMessageW(window, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
    BindTyping(Peer().keyPress, Peer().changed);
}

RichEdit::~RichEdit() = default;

void RichEdit::SetMaxLength(int maxLength)
{
    Peer().maxLength = std::max(0, maxLength);
    SendMessageW(windowOf(*this), EM_EXLIMITTEXT, 0, Peer().maxLength ? Peer().maxLength : 0x7FFFFFFE);
}

int RichEdit::MaxLength() const
{
    return Peer().maxLength;
}

void RichEdit::SetBorder(bool border)
{
    Peer().SetBorder(border);
}

void RichEdit::BeginUpdate()
{
    if (Peer().updateDepth++ == 0)
        SendMessageW(windowOf(*this), WM_SETREDRAW, FALSE, 0);
}

void RichEdit::EndUpdate()
{
    int& depth = Peer().updateDepth;
    if (depth > 0 && --depth == 0) {
        SendMessageW(windowOf(*this), WM_SETREDRAW, TRUE, 0);
        InvalidateRect(windowOf(*this), nullptr, TRUE);
    }
}

void RichEdit::SelectAll()
{
    select(windowOf(*this), 0, -1);
}

int RichEdit::SelStart() const
{
    return int(selectionOf(windowOf(*this)).cpMin);
}

void RichEdit::SetSelStart(int start)
{
    const LONG at = std::clamp(start, 0, lengthOf(windowOf(*this)));
    select(windowOf(*this), at, at);
}

int RichEdit::SelLength() const
{
    const CHARRANGE range = selectionOf(windowOf(*this));
    return int(range.cpMax - range.cpMin);
}

void RichEdit::SetSelLength(int length)
{
    HWND window = windowOf(*this);
    const LONG start = selectionOf(window).cpMin;
    select(window, start, std::clamp(LONG(start + length), start, LONG(lengthOf(window))));
}

void RichEdit::SetSelColour(TColour colour)
{
    const ProgramEdit edit(Peer());
    CHARFORMAT2W format{};
    format.cbSize = sizeof format;
    format.dwMask = CFM_COLOR;
    format.crTextColor = ColorRefOf(colour);
    SendMessageW(windowOf(*this), EM_SETCHARFORMAT, SCF_SELECTION, LPARAM(&format));
}

std::string RichEdit::Line0() const
{
    return bytesOfLine(line0Of(windowOf(*this)));
}

void RichEdit::SetLine0(const std::string& text)
{
    HWND window = windowOf(*this);
    const std::wstring line = lineOfBytes(text);
    const std::wstring old = line0Of(window);
    if (line == old)
        return;
    {
        const ProgramEdit edit(Peer());
        // Replacing the selected old line gives the new characters its colour.
        select(window, 0, LONG(old.size()));
        SendMessageW(window, EM_REPLACESEL, FALSE, LPARAM(line.c_str()));
    }
    if (Peer().changed)
        Peer().changed();
}

int RichEdit::LineCount() const
{
    return int(SendMessageW(windowOf(*this), EM_GETLINECOUNT, 0, 0));
}

TColour RichEdit::CharColour(int index) const
{
    HWND window = windowOf(*this);
    const KeptSelection kept(window);
    select(window, index, index + 1);
    return colourOfSelection(window);
}

std::vector<TColour> RichEdit::Line0Colours() const
{
    std::vector<TColour> colours;
    const int count = int(line0Of(windowOf(*this)).size());
    for (int i = 0; i < count; ++i)
        colours.push_back(CharColour(i));
    return colours;
}

TColour RichEdit::TypingColour() const
{
    HWND window = windowOf(*this);
    const CHARRANGE range = selectionOf(window);
    if (range.cpMin == range.cpMax)
        return colourOfSelection(window);
    const KeptSelection kept(window);
    select(window, range.cpMax, range.cpMax);
    return colourOfSelection(window);
}
