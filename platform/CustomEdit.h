#pragma once
// What the single-line edit and the rich-text field have in common: typing,
// with every character offered to OnKeyPress first, a change notification,
// a maximum length and a selection.

#include "platform/Control.h"

#include <functional>

class CustomEdit : public Control {
public:
    // Every typed character, as one Windows-1252 byte, before the field takes
    // it (Ctrl+letter arrives as its control character, Ctrl+V as 22).
    // Setting it to 0 discards the keystroke. Tab and Shift+Tab never come
    // here; keys without a character (Delete, arrows) neither.
    KeyPressEvent OnKeyPress;
    // Runs synchronously after every real change of the text, also one made
    // by the program; setting the text the field already has runs nothing.
    NotifyEvent OnChange;

    // Most characters, for typing and for pasting; 0 means no limit.
    virtual void SetMaxLength(int maxLength) = 0;
    virtual int MaxLength() const = 0;
    virtual void SetBorder(bool border) = 0;

    // Positions count characters from 0. SetSelStart empties the selection
    // and puts the caret there; SetSelLength keeps the start and puts the
    // end at start + length.
    virtual int SelStart() const = 0;
    virtual void SetSelStart(int start) = 0;
    virtual int SelLength() const = 0;
    virtual void SetSelLength(int length) = 0;

    // Runs OnKeyPress on a typed byte under the default error handler and
    // returns the byte to type instead (0: none). A key whose handler failed
    // is not typed.
    unsigned char KeyPressed(unsigned char typed);

protected:
    CustomEdit(Form& owner, std::string name, std::unique_ptr<ControlPeer>&& peer, Control* parent);
    // Ties the peer's typing and change callbacks to OnKeyPress and
    // OnChange, each under the default error handler.
    void BindTyping(std::function<unsigned char(unsigned char)>& keyPress, std::function<void()>& changed);
};
