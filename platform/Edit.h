#pragma once
// A single-line edit field.

#include "platform/Control.h"

class Edit : public Control {
public:
    Edit(Form& owner, std::string name, Control* parent = nullptr);
    ~Edit() override;

    std::string Text() const;
    // Runs OnChange synchronously when the text really changes; setting the
    // text it already has runs nothing. OnChange may set the text again.
    void SetText(const std::string& text);

    // Most characters, for typing and for pasting; 0 means no limit.
    void SetMaxLength(int maxLength);
    int MaxLength() const;
    void SetReadOnly(bool readOnly);
    bool ReadOnly() const;
    void SetBorder(bool border);

    // Positions count characters from 0. SetSelStart empties the selection
    // and puts the caret there; SetSelLength keeps the start.
    int SelStart() const;
    void SetSelStart(int start);
    int SelLength() const;
    void SetSelLength(int length);

    // Entering the field by the keyboard or by the program selects its whole
    // text, before OnEnter runs; a click places the caret instead.
    //
    // Every typed character, as one Windows-1252 byte, before the field takes
    // it (Ctrl+letter arrives as its control character, Ctrl+V as 22).
    // Setting it to 0 discards the keystroke. Tab and Shift+Tab never come
    // here; keys without a character (Delete, arrows) neither.
    KeyPressEvent OnKeyPress;
    NotifyEvent OnChange;

protected:
    void Entering(bool byMouse) override;
};
