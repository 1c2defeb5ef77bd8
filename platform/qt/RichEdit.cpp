/*
 * Carries a control's calls over to its RichEditWidget, turning bytes and colours into Qt's terms
 * and back. The selection methods take a copy of the widget's caret, change it and hand it back
 * through SetCaret, so they work the same inside BeginUpdate and EndUpdate as outside. They keep
 * no state of their own: the caret, the length limit and the reporting of changes are the
 * widget's.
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

RichEditWidget* editOf(const Control& control)
{
    return WidgetOf<RichEditWidget>(control);
}

// Line breaks inside a record's text would split the field's line; the field
// keeps them as these stand-ins, so that every byte comes back.
constexpr char16_t LineFeedStandIn = 0xE00A;
constexpr char16_t ReturnStandIn = 0xE00D;

QString lineOfBytes(const std::string& bytes)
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

std::string bytesOfLine(QString text)
{
    // The breaks go back before the encoding, so that BytesOfText meets real line breaks and not
    // private-use characters.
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
    BindTyping(editOf(*this)->KeyPress, editOf(*this)->Changed);
}

RichEdit::~RichEdit() = default;

void RichEdit::SetMaxLength(int maxLength)
{
    // A negative limit becomes 0, which the widget treats as no limit.
    editOf(*this)->SetMaxChars(std::max(0, maxLength));
}

int RichEdit::MaxLength() const
{
    return editOf(*this)->MaxChars();
}

void RichEdit::SetBorder(bool border)
{
    editOf(*this)->setFrameShape(border ? QFrame::StyledPanel : QFrame::NoFrame);
}

void RichEdit::BeginUpdate()
{
    // Calls nest: each needs its EndUpdate, or the widget goes on holding back its change reports.
    editOf(*this)->BeginProgramEdits();
}

void RichEdit::EndUpdate()
{
    editOf(*this)->EndProgramEdits();
}

void RichEdit::SelectAll()
{
    RichEditWidget* edit = editOf(*this);
    QTextCursor cursor = edit->Caret();
    cursor.select(QTextCursor::Document);
    edit->SetCaret(cursor);
}

int RichEdit::SelStart() const
{
    return editOf(*this)->Caret().selectionStart();
}

void RichEdit::SetSelStart(int start)
{
    RichEditWidget* edit = editOf(*this);
    QTextCursor cursor = edit->Caret();
    // Moving without KeepAnchor drops the selection, so the start has to be set before the length.
    // With 5 characters, a start of 9 becomes 5.
    cursor.setPosition(std::clamp(start, 0, edit->Length()));
    edit->SetCaret(cursor);
}

int RichEdit::SelLength() const
{
    const QTextCursor cursor = editOf(*this)->Caret();
    return cursor.selectionEnd() - cursor.selectionStart();
}

void RichEdit::SetSelLength(int length)
{
    RichEditWidget* edit = editOf(*this);
    QTextCursor cursor = edit->Caret();
    const int start = cursor.selectionStart();
    cursor.setPosition(start);
    // A negative length gives an empty selection, and the end stops at the text's: start 2 and
    // length 10 in 5 characters select 2 to 5.
    cursor.setPosition(std::clamp(start + length, start, edit->Length()), QTextCursor::KeepAnchor);
    edit->SetCaret(cursor);
}

void RichEdit::SetSelColour(TColour colour)
{
    editOf(*this)->ColourSelection(ToQColor(colour));
}

std::string RichEdit::Line0() const
{
    return bytesOfLine(editOf(*this)->Line0());
}

void RichEdit::SetLine0(const std::string& text)
{
    editOf(*this)->ReplaceLine0(lineOfBytes(text));
}

int RichEdit::LineCount() const
{
    // An empty field still has one block, so the count is at least 1.
    return editOf(*this)->document()->blockCount();
}

TColour RichEdit::CharColour(int index) const
{
    return FromQColor(editOf(*this)->ColourAt(index));
}

std::vector<TColour> RichEdit::Line0Colours() const
{
    std::vector<TColour> colours;
    for (const QColor& colour : editOf(*this)->ColoursOfLine0())
        colours.push_back(FromQColor(colour));
    return colours;
}

TColour RichEdit::TypingColour() const
{
    return FromQColor(editOf(*this)->TypingColour());
}
