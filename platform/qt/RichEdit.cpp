/*
 * Puts the edit control's interface on top of RichEditWidget, which does the editing and keeps the
 * colours. Text crosses as bytes and colours as TColour, and both are converted here. The
 * selection methods change a copy of the widget's caret and hand it back through SetCaret, so they
 * work the same between BeginUpdate and EndUpdate, when the widget holds its visible caret still.
 */
#include "platform/RichEdit.h"

#include "platform/Form.h"
#include "platform/qt/Charset.h"
#include "platform/qt/Colours.h"
#include "platform/qt/ControlPeer.h"
#include "platform/qt/RichEditWidget.h"

#include <QTextCursor>

#include <algorithm>

namespace {

RichEditWidget* EditOf(const Control& control)
{
    return WidgetOf<RichEditWidget>(control);
}

// Line breaks inside a record's text would split the field's line; the field
// keeps them as these stand-ins, so that every byte comes back.
constexpr char16_t LineFeedStandIn = 0xE00A;
constexpr char16_t ReturnStandIn = 0xE00D;

// Swaps character for character, so the text keeps its length and the offsets in it stay valid.
QString LineOfBytes(const std::string& bytes)
{
    QString text = TextOfBytes(bytes);
    for (QChar& ch : text) {
        if (ch == u'\n')
            ch = QChar(LineFeedStandIn);
        else if (ch == u'\r')
            ch = QChar(ReturnStandIn);
    }
    return text;
}

// Undoes LineOfBytes, on its own copy of the text.
std::string BytesOfLine(QString text)
{
    for (QChar& ch : text) {
        if (ch == QChar(LineFeedStandIn))
            ch = u'\n';
        else if (ch == QChar(ReturnStandIn))
            ch = u'\r';
    }
    return BytesOfText(text);
}

} // namespace

RichEdit::RichEdit(Form& owner, std::string name, Control* parent)
    : CustomEdit(owner, std::move(name), std::make_unique<ControlPeer>(new RichEditWidget), parent)
{
    BindTyping(EditOf(*this)->keyPress, EditOf(*this)->changed);
}

RichEdit::~RichEdit() = default;

void RichEdit::SetMaxLength(int maxLength)
{
    // A negative limit becomes 0, which the widget takes as no limit.
    EditOf(*this)->SetMaxChars(std::max(0, maxLength));
}

int RichEdit::MaxLength() const
{
    return EditOf(*this)->MaxChars();
}

void RichEdit::SetBorder(bool border)
{
    EditOf(*this)->setFrameShape(border ? QFrame::StyledPanel : QFrame::NoFrame);
}

void RichEdit::BeginUpdate()
{
    EditOf(*this)->BeginProgramEdits();
}

void RichEdit::EndUpdate()
{
    EditOf(*this)->EndProgramEdits();
}

void RichEdit::SelectAll()
{
    RichEditWidget* edit = EditOf(*this);
    QTextCursor cursor = edit->Caret();
    cursor.select(QTextCursor::Document);
    edit->SetCaret(cursor);
}

int RichEdit::SelStart() const
{
    return EditOf(*this)->Caret().selectionStart();
}

void RichEdit::SetSelStart(int start)
{
    RichEditWidget* edit = EditOf(*this);
    QTextCursor cursor = edit->Caret();
    // Setting the position without KeepAnchor moves the anchor too, so any selection is dropped.
    cursor.setPosition(std::clamp(start, 0, edit->Length()));
    edit->SetCaret(cursor);
}

int RichEdit::SelLength() const
{
    const QTextCursor cursor = EditOf(*this)->Caret();
    return cursor.selectionEnd() - cursor.selectionStart();
}

void RichEdit::SetSelLength(int length)
{
    RichEditWidget* edit = EditOf(*this);
    QTextCursor cursor = edit->Caret();
    // The selection is measured from its lower end, whichever end the caret was at. In a text of
    // 10 characters with the start at 4, a length of 20 selects 4 to 10, and a length of -3
    // selects nothing.
    const int start = cursor.selectionStart();
    cursor.setPosition(start);
    cursor.setPosition(std::clamp(start + length, start, edit->Length()), QTextCursor::KeepAnchor);
    edit->SetCaret(cursor);
}

void RichEdit::SetSelColour(TColour colour)
{
    // With nothing selected this sets the colour of what is typed next.
    EditOf(*this)->ColourSelection(ToQColor(colour));
}

std::string RichEdit::Line0() const
{
    return BytesOfLine(EditOf(*this)->Line0());
}

void RichEdit::SetLine0(const std::string& text)
{
    EditOf(*this)->ReplaceLine0(LineOfBytes(text));
}

int RichEdit::LineCount() const
{
    // Counts text blocks; an empty document still has one.
    return EditOf(*this)->document()->blockCount();
}

TColour RichEdit::CharColour(int index) const
{
    return FromQColor(EditOf(*this)->ColourAt(index));
}

// One entry for each character of the first line, so an empty line gives an empty vector.
std::vector<TColour> RichEdit::Line0Colours() const
{
    std::vector<TColour> colours;
    for (const QColor& colour : EditOf(*this)->ColoursOfLine0())
        colours.push_back(FromQColor(colour));
    return colours;
}

TColour RichEdit::TypingColour() const
{
    return FromQColor(EditOf(*this)->TypingColour());
}
