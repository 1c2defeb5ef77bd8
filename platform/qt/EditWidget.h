#pragma once
// The line edit behind an Edit: it hands every typed character to the key
// notification first, keeps its own maximum length (which the program's own
// texts may pass, as the user's may not), drops pasted characters that the
// code page lacks, and reports each real change of the text.

#include "platform/qt/TypingWidget.h"

#include <QLineEdit>
#include <QValidator>

class EditWidget : public TypingWidget<QLineEdit> {
public:
    EditWidget();

    // Sets the text without the length limit; nothing happens when it equals
    // the present text.
    void SetTextByProgram(const QString& text);
    // Puts text over the characters from start to end as a paste does:
    // through the length limit and without the characters that the code page
    // lacks; the change is reported. A read-only edit takes nothing.
    void PasteOver(int start, int end, const QString& text);
    // Where the character at offset is shown, in the widget's coordinates.
    QRect CharacterRect(int offset) const;

protected:
    void TypeKey(QKeyEvent& event, const KeyRoute& route) override;
    void TypeText(const QString& text) override;
    // Characters composed by an input method (dead keys) are typed one by
    // one through the key step as well.
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    // Cuts what the user inserts to the room that the limit leaves and drops
    // characters outside the code page.
    class Guard : public QValidator {
    public:
        explicit Guard(EditWidget& edit) : QValidator(&edit), edit_(edit) {}
        State validate(QString& input, int& pos) const override;
    private:
        EditWidget& edit_;
    };

    void TypeByte(unsigned char byte);
    void textChanged(const QString& text);

    Guard guard_{*this};
    QString accepted_;       // the text as last reported
    int programDepth_ = 0;   // inside SetTextByProgram
};
