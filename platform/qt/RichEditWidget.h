#pragma once
// The text edit behind a RichEdit: one line that fits 18 pixels without frame
// or margin, so that it never scrolls vertically while it holds one line. It
// hands every typed character to the key notification first, never lets
// Enter break the line, keeps its own maximum length for typing and for every
// paste and drop, drops pasted characters that the code page lacks, and
// reports each real change of the text (colours alone are none).

#include "platform/qt/TypingWidget.h"

#include <QTextCursor>
#include <QTextEdit>

#include <vector>

// Enter arrives at keyPress as 13 and is never typed.
class RichEditWidget : public TypingWidget<QTextEdit> {
public:
    RichEditWidget();

    // Characters of the whole text, each line break counting one.
    int Length() const;

    QString Line0() const;
    // Replaces the first line; each new character takes the format of the one
    // it replaces, those past the old end the last one's, and in an empty line
    // the format typing would take.
    void ReplaceLine0(const QString& text);
    // Colours the selection, or with an empty selection sets the colour of
    // what is typed at the caret.
    void ColourSelection(const QColor& colour);
    // Puts text over the characters from start to end as a paste does (see
    // insertFromMimeData); the change is reported.
    void PasteOver(int start, int end, const QString& text);
    // Where the character at offset is shown, in the widget's coordinates.
    QRect CharacterRect(int offset) const;

    // Between these, the program's edits are laid out once, at the end,
    // instead of after every step.
    void BeginProgramEdits();
    void EndProgramEdits();
    // The caret and selection that the program reads and moves. Between
    // BeginProgramEdits and EndProgramEdits a copy, which the field takes
    // over once at the end: each move of the field's own caret lays the line
    // out to keep the caret in view.
    QTextCursor Caret() const;
    void SetCaret(const QTextCursor& caret);

    QColor ColourAt(int index) const;
    // The colour of every character of line 0, in one pass.
    std::vector<QColor> ColoursOfLine0() const;
    QColor TypingColour() const;

protected:
    void TypeKey(QKeyEvent& event, const KeyRoute& route) override;
    void TypeText(const QString& text) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // The program's edits leave no undo steps, so that undoing never brings
    // back what the program put in nor takes back its colouring, and they
    // report their change once, when complete.
    template <class EditStep>
    void EditByProgram(EditStep step);
    void ReportChange();
    // Whether byte, if the field inserts it, still fits the maximum length.
    bool RoomFor(unsigned char byte) const;
    int LengthWithoutSelection() const;
    QColor ColourOf(const QTextCharFormat& format) const;
    bool AllColoured(int start, int end, const QColor& colour) const;

    QString reportedText_;
    int programEdits_ = 0;  // nesting of program edits under way
    QTextCursor batch_;
    QTextCursor caret_;  // the caret while program edits are under way
    bool caretMoved_ = false;
};
