/*
 * Carries a one-line field's calls to its EditWidget, which holds the text, the selection and the
 * limit. Texts cross as bytes and are converted on the way. SetSelStart drops the selection, so it
 * comes before SetSelLength, which measures from the start.
 */
#include "platform/Edit.h"

#include "platform/Form.h"
#include "platform/qt/Charset.h"
#include "platform/qt/ControlPeer.h"
#include "platform/qt/EditWidget.h"

namespace {

EditWidget* LineOf(const Control& control)
{
    return WidgetOf<EditWidget>(control);
}

} // namespace

Edit::Edit(Form& owner, std::string name, Control* parent)
    : CustomEdit(owner, std::move(name), std::make_unique<ControlPeer>(new EditWidget), parent)
{
    EditWidget* line = LineOf(*this);
    BindTyping(line->keyPress, line->changed);
}

Edit::~Edit() = default;

std::string Edit::Text() const
{
    return BytesOfText(LineOf(*this)->text());
}

void Edit::SetText(const std::string& text)
{
    LineOf(*this)->SetTextByProgram(TextOfBytes(text));
}

void Edit::SetMaxLength(int maxLength)
{
    // Negative limits become 0, which the widget's guard takes as no limit.
    LineOf(*this)->SetMaxChars(std::max(0, maxLength));
}

int Edit::MaxLength() const
{
    return LineOf(*this)->MaxChars();
}

void Edit::SetReadOnly(bool readOnly)
{
    LineOf(*this)->setReadOnly(readOnly);
}

bool Edit::ReadOnly() const
{
    return LineOf(*this)->isReadOnly();
}

void Edit::SetBorder(bool border)
{
    LineOf(*this)->setFrame(border);
}

int Edit::SelStart() const
{
    const EditWidget* line = LineOf(*this);
    return line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
}

void Edit::SetSelStart(int start)
{
    EditWidget* line = LineOf(*this);
    line->deselect();
    line->setCursorPosition(std::clamp(start, 0, int(line->text().size())));
}

int Edit::SelLength() const
{
    return int(LineOf(*this)->selectedText().size());
}

void Edit::SetSelLength(int length)
{
    EditWidget* line = LineOf(*this);
    const int start = SelStart();
    // With "abcdef" and start 4, length 10 ends at 14, cut to 6: two characters.
    const int end = std::clamp(start + std::max(0, length), 0, int(line->text().size()));
    line->setSelection(start, end - start);
    // Without a selection SelStart reads the caret, so the caret must stand at start.
    if (end == start)
        line->setCursorPosition(start);
}

// A click keeps the caret it placed; entry without the mouse selects all.
void Edit::Entering(bool byMouse)
{
    if (!byMouse)
        LineOf(*this)->selectAll();
}
