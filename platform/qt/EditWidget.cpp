/*
 * Runs a line edit whose typed characters pass the key step as bytes before they are inserted. The
 * guard, set as validator, then trims the insertion against accepted_, the text last reported, and
 * textChanged moves accepted_ on and notifies. During SetTextByProgram, programDepth_ makes the
 * guard stand aside.
 */
#include "platform/qt/EditWidget.h"

#include "platform/qt/Charset.h"
#include "platform/qt/TypedKey.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

#include <algorithm>

EditWidget::EditWidget()
{
    setValidator(&guard_);
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) { textChanged(text); });
}

void EditWidget::SetTextByProgram(const QString& text)
{
    if (text == this->text())
        return;
    // A count, not a flag: a change handler may set the text again while setText is still running.
    ++programDepth_;
    setText(text);
    --programDepth_;
}

void EditWidget::PasteOver(int start, int end, const QString& text)
{
    if (isReadOnly())
        return;
    const int length = int(this->text().size());
    start = std::clamp(start, 0, length);
    end = std::clamp(end, start, length);
    setSelection(start, end - start);
    // With nothing selected, del() would remove the character after the caret.
    if (!text.isEmpty())
        insert(text);
    else if (hasSelectedText())
        del();
}

QRect EditWidget::CharacterRect(int offset) const
{
    const QString shown = text();
    offset = std::clamp(offset, 0, int(shown.size()));
    const QFontMetrics metrics = fontMetrics();
    const QRect caret = cursorRect();
    // Measured from the caret, whose place already includes any scrolling of the line.
    const int x = caret.center().x() + metrics.horizontalAdvance(shown.left(offset))
        - metrics.horizontalAdvance(shown.left(cursorPosition()));
    const int width = offset < shown.size() ? metrics.horizontalAdvance(shown[offset]) : 1;
    return QRect(x, caret.top(), width, caret.height());
}

void EditWidget::textChanged(const QString& text)
{
    if (text == accepted_)
        return;
    // Stored before the call, as the handler may change the text again.
    accepted_ = text;
    if (changed)
        changed();
}

QValidator::State EditWidget::Guard::validate(QString& input, int& pos) const
{
    if (edit_.programDepth_ > 0)
        return Acceptable;
    // What the change inserted lies between the parts it kept of the text.
    const QString& before = edit_.accepted_;
    const qsizetype shorter = std::min(before.size(), input.size());
    qsizetype head = 0;
    while (head < shorter && before[head] == input[head])
        ++head;
    // Stopping at shorter - head keeps the two parts from overlapping: "aa" grown to "aaa" has
    // head 2, tail 0 and one "a" inserted.
    qsizetype tail = 0;
    while (tail < shorter - head && before[before.size() - 1 - tail] == input[input.size() - 1 - tail])
        ++tail;
    QString inserted = CodePageOnly(input.mid(head, input.size() - head - tail));
    const qsizetype kept = head + tail;
    // Limit 5, "abcd" with "xyz" pasted after b: kept is 4, so one character fits and "abxcd"
    // results, caret at 3. A program's text beyond the limit leaves no room, yet is not cut.
    if (edit_.maxChars_ > 0)
        inserted.truncate(std::max<qsizetype>(0, edit_.maxChars_ - kept));
    const QString result = input.left(head) + inserted + input.right(tail);
    if (result != input) {
        input = result;
        pos = int(head + inserted.size());
    }
    return Acceptable;
}

void EditWidget::TypeByte(unsigned char byte)
{
    // Bytes below 32 other than 8 change nothing.
    if (byte == 8) {
        if (!isReadOnly())
            backspace();
    } else if (byte >= 32 && !isReadOnly()) {
        insert(QString(CharOfByte(byte)));
    }
}

void EditWidget::TypeText(const QString& text)
{
    for (QChar ch : text) {
        const TypedKey typed = TypedKeyOf(ch);
        if (typed.kind == TypedKey::Character)
            TypeByte(OfferKey(typed.byte));
    }
}

void EditWidget::inputMethodEvent(QInputMethodEvent* event)
{
    // The composition in progress is not shown; only what it commits counts.
    TypeText(event->commitString());
    // Not passed on to QLineEdit, which would insert the commit again.
    event->accept();
}

void EditWidget::TypeKey(QKeyEvent& event, const KeyRoute& route)
{
    if (route.unchanged)
        QLineEdit::keyPressEvent(&event);
    else
        TypeByte(route.byte);
}
