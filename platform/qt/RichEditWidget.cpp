/*
 * An edit field that keeps colours per character, offers input method text to a key handler, and
 * reports a change when its text differs from the text last reported. Keys and input method text
 * must pass RoomFor; pastes and drops are filtered and cut in insertFromMimeData. Program edits
 * run between BeginProgramEdits and EndProgramEdits, which nest and must be paired. Meanwhile
 * programEdits_ silences the reports and caret_ stands in for the visible caret, so code that may
 * run inside a batch has to use Caret and SetCaret.
 */
#include "platform/qt/RichEditWidget.h"

#include "platform/qt/Charset.h"
#include "platform/qt/TypedKey.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <vector>

namespace {

constexpr unsigned char EnterByte = 13;

// Control bytes such as backspace insert nothing, so the maximum length does not hold them back.
bool Inserts(unsigned char byte)
{
    return CharOfByte(byte).isPrint();
}

} // namespace

RichEditWidget::RichEditWidget()
{
    setFrameShape(QFrame::NoFrame);
    document()->setDocumentMargin(0);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::NoWrap);
    setWordWrapMode(QTextOption::NoWrap);
    setAcceptRichText(false);
    setTabChangesFocus(true);
    // The signal also comes when only colours change; ReportChange compares the text and stays
    // silent then.
    connect(document(), &QTextDocument::contentsChanged, this, [this] { ReportChange(); });
}

int RichEditWidget::Length() const
{
    // The count includes the final paragraph separator: an empty document counts 1 and has length
    // 0.
    return document()->characterCount() - 1;
}

QString RichEditWidget::Line0() const
{
    return document()->firstBlock().text();
}

void RichEditWidget::BeginProgramEdits()
{
    // Only the outermost call sets the batch up; a nested one just raises the count.
    if (programEdits_++ > 0)
        return;
    // This also empties the undo history, so the user cannot undo back past a program's edit.
    document()->setUndoRedoEnabled(false);
    batch_ = QTextCursor(document());
    batch_.beginEditBlock();
    caret_ = textCursor();
    caretMoved_ = false;
}

void RichEditWidget::EndProgramEdits()
{
    if (--programEdits_ > 0)
        return;
    batch_.endEditBlock();
    document()->setUndoRedoEnabled(true);
    // Moving the field's caret lays the line out; a caret put back where it
    // was, with the same typing colour, is left alone.
    const QTextCursor shown = textCursor();
    const bool same = caret_.position() == shown.position() && caret_.anchor() == shown.anchor()
        && caret_.charFormat() == shown.charFormat();
    if (caretMoved_ && !same)
        setTextCursor(caret_);
    caret_ = QTextCursor();
    ReportChange();
}

QTextCursor RichEditWidget::Caret() const
{
    return programEdits_ > 0 ? caret_ : textCursor();
}

void RichEditWidget::SetCaret(const QTextCursor& caret)
{
    if (programEdits_ == 0) {
        setTextCursor(caret);
        return;
    }
    caret_ = caret;
    caretMoved_ = true;
}

template <class EditStep>
void RichEditWidget::EditByProgram(EditStep step)
{
    // Inside an open batch this merely nests, and the report waits for the outermost end.
    BeginProgramEdits();
    step();
    EndProgramEdits();
}

void RichEditWidget::ReplaceLine0(const QString& text)
{
    const QTextBlock line = document()->firstBlock();
    const QString old = line.text();
    if (text == old)
        return;

    // One format for each old character, collected before the removal takes them away.
    std::vector<QTextCharFormat> formats;
    for (auto it = line.begin(); !it.atEnd(); ++it)
        formats.insert(formats.end(), it.fragment().length(), it.fragment().charFormat());
    // An empty line has no characters to copy from. The typing format is used when the caret is in
    // the line, else the line's own, so that formatOf always has an entry to return.
    if (formats.empty())
        formats.push_back(Caret().blockNumber() == 0 ? Caret().charFormat() : line.charFormat());
    // New character i takes the format of old character i, and those beyond the old end take the
    // last one. If "ab" was red and blue, "wxyz" gets a red w and a blue xyz, inserted below as
    // two runs.
    const auto formatOf = [&](qsizetype i) { return formats[std::min<std::size_t>(i, formats.size() - 1)]; };

    EditByProgram([&] {
        QTextCursor cursor(document());
        cursor.beginEditBlock();
        cursor.setPosition(line.position());
        cursor.setPosition(line.position() + int(old.size()), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        for (qsizetype i = 0; i < text.size();) {
            qsizetype end = i + 1;
            while (end < text.size() && formatOf(end) == formatOf(i))
                ++end;
            cursor.insertText(text.mid(i, end - i), formatOf(i));
            i = end;
        }
        cursor.endEditBlock();
    });
}

void RichEditWidget::ColourSelection(const QColor& colour)
{
    QTextCursor cursor = Caret();
    // Without a selection no text changes: the caret's format is altered and the caret handed
    // back.
    if (!cursor.hasSelection()) {
        QTextCharFormat typing = cursor.charFormat();
        typing.setForeground(colour);
        cursor.setCharFormat(typing);
        SetCaret(cursor);
        return;
    }
    if (AllColoured(cursor.selectionStart(), cursor.selectionEnd(), colour))
        return;
    // Only the foreground is set, so the merge leaves the characters' other properties alone.
    QTextCharFormat format;
    format.setForeground(colour);
    EditByProgram([&] { cursor.mergeCharFormat(format); });
}

void RichEditWidget::PasteOver(int start, int end, const QString& text)
{
    if (isReadOnly())
        return;
    QTextCursor cursor(document());
    cursor.setPosition(std::clamp(start, 0, Length()));
    // The end is kept from falling before the start: in 10 characters, 5 to 2 becomes an empty
    // range at 5.
    cursor.setPosition(std::clamp(end, cursor.position(), Length()), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    // insertFromMimeData ignores empty text, so the deletion has to happen here.
    if (text.isEmpty()) {
        cursor.removeSelectedText();
        ReportChange();
        return;
    }
    QMimeData pasted;
    pasted.setText(text);
    insertFromMimeData(&pasted);
}

QRect RichEditWidget::CharacterRect(int offset) const
{
    QTextCursor cursor(document());
    cursor.setPosition(std::clamp(offset, 0, Length()));
    // cursorRect answers in the viewport's coordinates; the shift makes them the widget's.
    QRect rect = cursorRect(cursor).translated(viewport()->pos());
    const QChar ch = document()->characterAt(cursor.position());
    // At the end of a line there is no character to measure, so the rectangle is one pixel wide.
    rect.setWidth(ch.isNull() || ch == QChar::ParagraphSeparator ? 1 : fontMetrics().horizontalAdvance(ch));
    return rect;
}

// Whether every character from start to end already shows colour, so that
// colouring them again would change nothing (and cost a layout).
bool RichEditWidget::AllColoured(int start, int end, const QColor& colour) const
{
    for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() < end; block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int from = fragment.position();
            // Both ranges exclude their end. A fragment at 3 of length 4 covers 3 to 6: it counts
            // for a range starting at 6, but not for one starting at 7.
            if (from + fragment.length() > start && from < end && ColourOf(fragment.charFormat()) != colour)
                return false;
        }
    }
    return true;
}

QColor RichEditWidget::ColourAt(int index) const
{
    const QTextBlock block = document()->findBlock(index);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (index >= fragment.position() && index < fragment.position() + fragment.length())
            return ColourOf(fragment.charFormat());
    }
    // Line breaks belong to no fragment, and neither does anything in an empty line; the block's
    // format answers for them.
    return ColourOf(block.charFormat());
}

std::vector<QColor> RichEditWidget::ColoursOfLine0() const
{
    std::vector<QColor> colours;
    const QTextBlock line = document()->firstBlock();
    for (auto it = line.begin(); !it.atEnd(); ++it)
        colours.insert(colours.end(), std::size_t(it.fragment().length()), ColourOf(it.fragment().charFormat()));
    return colours;
}

QColor RichEditWidget::TypingColour() const
{
    return ColourOf(Caret().charFormat());
}

QColor RichEditWidget::ColourOf(const QTextCharFormat& format) const
{
    const QBrush brush = format.foreground();
    // A format without a foreground of its own is shown in the palette's text colour.
    return brush.style() == Qt::NoBrush ? palette().color(QPalette::Text) : brush.color();
}

void RichEditWidget::ReportChange()
{
    if (programEdits_ > 0)
        return;
    // The raw text keeps no-break spaces, which toPlainText would turn into plain ones, hiding
    // such a change.
    const QString now = document()->toRawText();
    if (now == reportedText_)
        return;
    // Stored before the callback runs, so that a handler which edits the field is compared with
    // this text and not the older one.
    reportedText_ = now;
    if (changed)
        changed();
}

int RichEditWidget::LengthWithoutSelection() const
{
    const QTextCursor cursor = textCursor();
    // Typing replaces the selection, so its characters count as free room: with a limit of 10, a
    // full field with 2 selected counts 8 and takes another.
    return Length() - (cursor.selectionEnd() - cursor.selectionStart());
}

bool RichEditWidget::RoomFor(unsigned char byte) const
{
    return !Inserts(byte) || maxChars_ == 0 || LengthWithoutSelection() < maxChars_;
}

void RichEditWidget::TypeKey(QKeyEvent& event, const KeyRoute& route)
{
    // Enter is dropped here, so typing it never splits the line.
    if (route.keyByte == EnterByte || !RoomFor(route.byte))
        return;
    // The field sees the byte as its character; a key that the handler
    // changed types the new character and no shortcut.
    QKeyEvent forwarded(QEvent::KeyPress, route.unchanged ? event.key() : Qt::Key_unknown,
                        route.unchanged ? event.modifiers() : Qt::NoModifier, QString(CharOfByte(route.byte)),
                        event.isAutoRepeat());
    QTextEdit::keyPressEvent(&forwarded);
    ReportChange();
}

void RichEditWidget::inputMethodEvent(QInputMethodEvent* event)
{
    if (event->commitString().isEmpty()) {
        QTextEdit::inputMethodEvent(event);
        return;
    }
    // The composition goes on without its committed text, which TypeText then enters character by
    // character, so that the key handler is offered it too.
    QInputMethodEvent preedit(event->preeditString(), event->attributes());
    QTextEdit::inputMethodEvent(&preedit);
    TypeText(event->commitString());
}

void RichEditWidget::TypeText(const QString& text)
{
    for (const QChar ch : text) {
        const TypedKey typed = TypedKeyOf(ch);
        if (typed.kind != TypedKey::Character || typed.byte == 0)
            continue;
        // The handler may return another byte, or 0 to swallow the key, so the checks that follow
        // use its answer.
        const unsigned char byte = OfferKey(typed.byte);
        if (byte == 0 || !Inserts(byte) || !RoomFor(byte))
            continue;
        // The cursor is fetched anew for each character, as a handler may have moved the caret.
        textCursor().insertText(QString(CharOfByte(byte)));
        ReportChange();
    }
}

// Every paste and drop comes here: plain text only, line breaks made one
// character, characters outside the code page dropped, cut to the room that
// the maximum length leaves.
void RichEditWidget::insertFromMimeData(const QMimeData* source)
{
    if (!source || !source->hasText())
        return;
    QString text = source->text();
    // Pairs go first; otherwise each "\r\n" would end up as two line breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    QString accepted;
    for (const QChar ch : text)
        if (ch == u'\n' || IsCodePageChar(ch))
            accepted += ch;
    // Cut after the filtering, so that dropped characters use up no room. With a limit of 10, 8
    // characters held and 3 of them selected, 5 fit. Program edits do not check the limit, so the
    // room can come out negative and is raised to 0.
    if (maxChars_ > 0)
        accepted.truncate(std::max(0, maxChars_ - LengthWithoutSelection()));
    if (accepted.isEmpty())
        return;
    textCursor().insertText(accepted);
    ensureCursorVisible();
    ReportChange();
}
