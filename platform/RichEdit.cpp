#include "platform/RichEdit.h"

#include "platform/Charset.h"
#include "platform/ErrorHandler.h"
#include "platform/TypedKey.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <vector>

namespace {

// Line breaks inside a record's text would split the document's line; the
// field keeps them as these stand-ins, so that every byte comes back.
constexpr char16_t LineFeedStandIn = 0xE00A;
constexpr char16_t ReturnStandIn = 0xE00D;

QString toLineText(const std::string& bytes)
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

std::string fromLineText(QString text)
{
    for (QChar& ch : text) {
        if (ch == QChar(LineFeedStandIn))
            ch = u'\n';
        else if (ch == QChar(ReturnStandIn))
            ch = u'\r';
    }
    return BytesOfText(text);
}

QColor toQColor(TColour colour)
{
    return QColor(RedOf(colour), GreenOf(colour), BlueOf(colour));
}

TColour fromQColor(const QColor& colour)
{
    return RGBColour(colour.red(), colour.green(), colour.blue());
}

QChar charOf(char byte)
{
    return CharOfByte(static_cast<unsigned char>(byte));
}

bool isEnterKey(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

// The toolkit's side of the field: one line that fits the field's 18 pixels
// without frame or margin, so that it never scrolls vertically while it holds
// one line; it guards every way in for characters and reports real changes of
// the text.
class RichEditWidget : public QTextEdit {
public:
    explicit RichEditWidget(RichEdit& field) : field_(field)
    {
        setFrameShape(QFrame::NoFrame);
        document()->setDocumentMargin(0);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setLineWrapMode(QTextEdit::NoWrap);
        setWordWrapMode(QTextOption::NoWrap);
        setAcceptRichText(false);
        setTabChangesFocus(true);
        connect(document(), &QTextDocument::contentsChanged, this, [this] { reportChange(); });
    }

    int maxLength = 0;

    // Characters of the whole text, line breaks counting one each.
    int length() const { return document()->characterCount() - 1; }

    QTextBlock line0() const { return document()->firstBlock(); }

    // Runs the change notification when the text differs from the one last
    // reported; colour changes alone are no change.
    void reportChange()
    {
        if (programEditing_)
            return;
        const QString now = document()->toRawText();
        if (now == reportedText_)
            return;
        reportedText_ = now;
        if (field_.OnChange)
            Guarded(field_.OnChange);
    }

    // Undoing must never bring back what the program put into the field, nor
    // take back its colouring: the program's edits leave no undo steps and
    // start the user's undo history afresh. The change notification runs once
    // the edit is complete.
    template <class Edit>
    void editByProgram(Edit edit)
    {
        programEditing_ = true;
        document()->setUndoRedoEnabled(false);
        edit();
        document()->setUndoRedoEnabled(true);
        programEditing_ = false;
        reportChange();
    }

    TColour colourOf(const QTextCharFormat& format) const
    {
        const QBrush brush = format.foreground();
        return fromQColor(brush.style() == Qt::NoBrush ? palette().color(QPalette::Text) : brush.color());
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (IsFocusKey(*event)) {
            event->ignore();  // the form moves the focus
            return;
        }
        const QString text = event->text();
        if (text.size() > 1 && !isEnterKey(event)) {
            typeText(text);
            return;
        }
        const TypedKey typed = TypedKeyOf(*event);
        if (typed.kind == TypedKey::NoCharacter || event->key() == Qt::Key_Delete) {
            QTextEdit::keyPressEvent(event);
            return;
        }
        event->accept();
        if (typed.kind == TypedKey::Outside || typed.byte == 0)
            return;
        char key = char(typed.byte);
        if (!askKeyHandler(key) || typed.byte == KeyEnter || !roomFor(key))
            return;
        // The field sees the byte as its character; a key that the handler
        // changed types the new character and no shortcut.
        const bool unchanged = key == char(typed.byte);
        QKeyEvent forwarded(QEvent::KeyPress, unchanged ? event->key() : Qt::Key_unknown,
                            unchanged ? event->modifiers() : Qt::NoModifier, QString(charOf(key)),
                            event->isAutoRepeat());
        QTextEdit::keyPressEvent(&forwarded);
        reportChange();
    }

    void inputMethodEvent(QInputMethodEvent* event) override
    {
        if (event->commitString().isEmpty()) {
            QTextEdit::inputMethodEvent(event);
            return;
        }
        QInputMethodEvent preedit(event->preeditString(), event->attributes());
        QTextEdit::inputMethodEvent(&preedit);
        typeText(event->commitString());
    }

    // Every paste and drop comes here: plain text only, characters outside the
    // code page dropped, cut to what the maximum length leaves room for.
    void insertFromMimeData(const QMimeData* source) override
    {
        if (!source || !source->hasText())
            return;
        QString text = source->text();
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(u'\r', u'\n');
        QString accepted;
        for (const QChar ch : text)
            if (ch == u'\n' || IsCodePageChar(ch))
                accepted += ch;
        if (maxLength > 0)
            accepted.truncate(std::max(0, maxLength - lengthWithoutSelection()));
        if (accepted.isEmpty())
            return;
        textCursor().insertText(accepted);
        ensureCursorVisible();
        reportChange();
    }

private:
    // Runs OnKeyPress on key; false when the key is to be discarded (set to 0,
    // or the handler raised an error).
    bool askKeyHandler(char& key)
    {
        if (!field_.OnKeyPress)
            return key != 0;
        bool completed = false;
        Guarded([&] {
            field_.OnKeyPress(key);
            completed = true;
        });
        return completed && key != 0;
    }

    int lengthWithoutSelection() const
    {
        const QTextCursor cursor = textCursor();
        return length() - (cursor.selectionEnd() - cursor.selectionStart());
    }

    // Whether key, if the field inserts it, still fits the maximum length.
    bool roomFor(char key) const
    {
        const bool inserts = charOf(key).isPrint();
        return !inserts || maxLength == 0 || lengthWithoutSelection() < maxLength;
    }

    // Characters that arrive several at a time (composed input): each one
    // passes the key handler and the maximum length on its own.
    void typeText(const QString& text)
    {
        for (const QChar ch : text) {
            const TypedKey typed = TypedKeyOf(ch);
            if (typed.kind != TypedKey::Character)
                continue;
            char key = char(typed.byte);
            if (!askKeyHandler(key) || !charOf(key).isPrint() || !roomFor(key))
                continue;
            textCursor().insertText(QString(charOf(key)));
            reportChange();
        }
    }

    RichEdit& field_;
    QString reportedText_;
    bool programEditing_ = false;
};

RichEdit::RichEdit(Form& owner, std::string name, Control* parent)
    : Control(owner, std::move(name), new RichEditWidget(*this), true, parent)
{
}

RichEdit::~RichEdit()
{
    // The widget outlives this object by a moment; it reports nothing more.
    QObject::disconnect(field().document(), nullptr, &field(), nullptr);
}

RichEditWidget& RichEdit::field() const
{
    return *static_cast<RichEditWidget*>(Widget());
}

void RichEdit::SetMaxLength(int maxLength)
{
    field().maxLength = std::max(0, maxLength);
}

int RichEdit::MaxLength() const
{
    return field().maxLength;
}

void RichEdit::SetBorder(bool border)
{
    field().setFrameShape(border ? QFrame::StyledPanel : QFrame::NoFrame);
}

void RichEdit::SelectAll()
{
    field().selectAll();
}

int RichEdit::SelStart() const
{
    return field().textCursor().selectionStart();
}

void RichEdit::SetSelStart(int start)
{
    QTextCursor cursor = field().textCursor();
    cursor.setPosition(std::clamp(start, 0, field().length()));
    field().setTextCursor(cursor);
}

int RichEdit::SelLength() const
{
    const QTextCursor cursor = field().textCursor();
    return cursor.selectionEnd() - cursor.selectionStart();
}

void RichEdit::SetSelLength(int length)
{
    QTextCursor cursor = field().textCursor();
    const int start = cursor.selectionStart();
    cursor.setPosition(start);
    cursor.setPosition(std::clamp(start + length, start, field().length()), QTextCursor::KeepAnchor);
    field().setTextCursor(cursor);
}

void RichEdit::SetSelColour(TColour colour)
{
    RichEditWidget& widget = field();
    QTextCursor cursor = widget.textCursor();
    if (!cursor.hasSelection()) {
        QTextCharFormat typing = widget.currentCharFormat();
        typing.setForeground(toQColor(colour));
        widget.setCurrentCharFormat(typing);
        return;
    }
    QTextCharFormat format;
    format.setForeground(toQColor(colour));
    widget.editByProgram([&] { cursor.mergeCharFormat(format); });
}

std::string RichEdit::Line0() const
{
    return fromLineText(field().line0().text());
}

void RichEdit::SetLine0(const std::string& text)
{
    RichEditWidget& widget = field();
    const QTextBlock line = widget.line0();
    const QString old = line.text();
    const QString replacement = toLineText(text);
    if (replacement == old)
        return;

    // The format of each character that is replaced; a longer text goes on in
    // the last one, a line that was empty lends the format typing would take.
    std::vector<QTextCharFormat> formats;
    for (auto it = line.begin(); !it.atEnd(); ++it)
        formats.insert(formats.end(), it.fragment().length(), it.fragment().charFormat());
    if (formats.empty())
        formats.push_back(widget.textCursor().blockNumber() == 0 ? widget.currentCharFormat() : line.charFormat());
    const auto formatOf = [&](qsizetype i) { return formats[std::min<std::size_t>(i, formats.size() - 1)]; };

    widget.editByProgram([&] {
        QTextCursor cursor(widget.document());
        cursor.beginEditBlock();
        cursor.setPosition(line.position());
        cursor.setPosition(line.position() + int(old.size()), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        for (qsizetype i = 0; i < replacement.size();) {
            qsizetype end = i + 1;
            while (end < replacement.size() && formatOf(end) == formatOf(i))
                ++end;
            cursor.insertText(replacement.mid(i, end - i), formatOf(i));
            i = end;
        }
        cursor.endEditBlock();
    });
}

int RichEdit::LineCount() const
{
    return field().document()->blockCount();
}

TColour RichEdit::CharColour(int index) const
{
    const RichEditWidget& widget = field();
    const QTextBlock block = widget.document()->findBlock(index);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (index >= fragment.position() && index < fragment.position() + fragment.length())
            return widget.colourOf(fragment.charFormat());
    }
    return widget.colourOf(block.charFormat());
}

TColour RichEdit::TypingColour() const
{
    return field().colourOf(field().currentCharFormat());
}
