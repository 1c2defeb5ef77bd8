#include "platform/RichEdit.h"

#include "platform/win32/ControlPeer.h"
#include "platform/win32/FormPeer.h"
#include "platform/win32/SystemLibraries.h"

#include <richedit.h>

#include <algorithm>

namespace {

HWND WindowOf(const Control& control)
{
    return control.Peer().window;
}

// Line breaks inside a record's text would split the field's line; the field
// keeps them as these stand-ins, so that every byte comes back.
constexpr wchar_t LineFeedStandIn = 0xE00A;
constexpr wchar_t ReturnStandIn = 0xE00D;

std::wstring LineOfBytes(const std::string& bytes)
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

std::string BytesOfLine(std::wstring text)
{
    for (wchar_t& ch : text) {
        if (ch == LineFeedStandIn)
            ch = L'\n';
        else if (ch == ReturnStandIn)
            ch = L'\r';
    }
    return BytesOfWide(text);
}

const wchar_t* RichEditClass()
{
    static const bool loaded = LoadSystemLibrary(L"riched20.dll") != nullptr;
    (void)loaded;
    return RICHEDIT_CLASSW;
}

CHARRANGE SelectionOf(HWND window)
{
    CHARRANGE range{};
    SendMessageW(window, EM_EXGETSEL, 0, LPARAM(&range));
    return range;
}

void Select(HWND window, LONG start, LONG end)
{
    CHARRANGE range{start, end};
    SendMessageW(window, EM_EXSETSEL, 0, LPARAM(&range));
}

int LengthOf(HWND window)
{
    GETTEXTLENGTHEX how{GTL_NUMCHARS | GTL_PRECISE, 1200};
    return int(SendMessageW(window, EM_GETTEXTLENGTHEX, WPARAM(&how), 0));
}

std::wstring Line0Of(HWND window)
{
    std::wstring text(std::size_t(LengthOf(window)) + 1, L'\0');
    GETTEXTEX how{};
    how.cb = DWORD(text.size() * sizeof(wchar_t));
    how.flags = GT_DEFAULT;
    how.codepage = 1200;
    text.resize(std::size_t(SendMessageW(window, EM_GETTEXTEX, WPARAM(&how), LPARAM(text.data()))));
    if (const auto end = text.find_first_of(L"\r\n"); end != std::wstring::npos)
        text.resize(end);
    return text;
}

TColour ColourOfSelection(HWND window)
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
    // A count and not a flag, so the end of an inner guard does not end an outer one.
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
    explicit KeptSelection(HWND window) : window_(window), range_(SelectionOf(window)) {}
    ~KeptSelection() { SendMessageW(window_, EM_EXSETSEL, 0, LPARAM(&range_)); }
    KeptSelection(const KeptSelection&) = delete;
    KeptSelection& operator=(const KeptSelection&) = delete;

private:
    HWND window_;
    CHARRANGE range_;
};

} // namespace

RichEdit::RichEdit(Form& owner, std::string name, Control* parent)
    : CustomEdit(owner, std::move(name), std::make_unique<ControlPeer>(RichEditClass(), ES_AUTOHSCROLL),
                 parent)
{
    Peer().richText = true;
    HWND window = WindowOf(*this);
    SendMessageW(window, EM_SETEVENTMASK, 0, ENM_CHANGE);
    SendMessageW(window, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
    BindTyping(Peer().keyPress, Peer().changed);
}

RichEdit::~RichEdit() = default;

void RichEdit::SetMaxLength(int maxLength)
{
    Peer().maxLength = std::max(0, maxLength);
    SendMessageW(WindowOf(*this), EM_EXLIMITTEXT, 0, Peer().maxLength ? Peer().maxLength : 0x7FFFFFFE);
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
        SendMessageW(WindowOf(*this), WM_SETREDRAW, FALSE, 0);
}

void RichEdit::EndUpdate()
{
    int& depth = Peer().updateDepth;
    if (depth > 0 && --depth == 0) {
        SendMessageW(WindowOf(*this), WM_SETREDRAW, TRUE, 0);
        InvalidateRect(WindowOf(*this), nullptr, TRUE);
    }
}

void RichEdit::SelectAll()
{
    Select(WindowOf(*this), 0, -1);
}

int RichEdit::SelStart() const
{
    return int(SelectionOf(WindowOf(*this)).cpMin);
}

void RichEdit::SetSelStart(int start)
{
    const LONG at = std::clamp(start, 0, LengthOf(WindowOf(*this)));
    Select(WindowOf(*this), at, at);
}

int RichEdit::SelLength() const
{
    const CHARRANGE range = SelectionOf(WindowOf(*this));
    return int(range.cpMax - range.cpMin);
}

void RichEdit::SetSelLength(int length)
{
    HWND window = WindowOf(*this);
    const LONG start = SelectionOf(window).cpMin;
    Select(window, start, std::clamp(LONG(start + length), start, LONG(LengthOf(window))));
}

void RichEdit::SetSelColour(TColour colour)
{
    const ProgramEdit edit(Peer());
    CHARFORMAT2W format{};
    format.cbSize = sizeof format;
    format.dwMask = CFM_COLOR;
    format.crTextColor = ColorRefOf(colour);
    SendMessageW(WindowOf(*this), EM_SETCHARFORMAT, SCF_SELECTION, LPARAM(&format));
}

std::string RichEdit::Line0() const
{
    return BytesOfLine(Line0Of(WindowOf(*this)));
}

void RichEdit::SetLine0(const std::string& text)
{
    HWND window = WindowOf(*this);
    const std::wstring line = LineOfBytes(text);
    const std::wstring old = Line0Of(window);
    if (line == old)
        return;
    {
        const ProgramEdit edit(Peer());
        // Replacing the selected old line gives the new characters its colour.
        Select(window, 0, LONG(old.size()));
        SendMessageW(window, EM_REPLACESEL, FALSE, LPARAM(line.c_str()));
    }
    if (Peer().changed)
        Peer().changed();
}

int RichEdit::LineCount() const
{
    return int(SendMessageW(WindowOf(*this), EM_GETLINECOUNT, 0, 0));
}

TColour RichEdit::CharColour(int index) const
{
    HWND window = WindowOf(*this);
    const KeptSelection kept(window);
    Select(window, index, index + 1);
    return ColourOfSelection(window);
}

std::vector<TColour> RichEdit::Line0Colours() const
{
    std::vector<TColour> colours;
    const int count = int(Line0Of(WindowOf(*this)).size());
    for (int i = 0; i < count; ++i)
        colours.push_back(CharColour(i));
    return colours;
}

TColour RichEdit::TypingColour() const
{
    HWND window = WindowOf(*this);
    const CHARRANGE range = SelectionOf(window);
    if (range.cpMin == range.cpMax)
        return ColourOfSelection(window);
    const KeptSelection kept(window);
    Select(window, range.cpMax, range.cpMax);
    return ColourOfSelection(window);
}
