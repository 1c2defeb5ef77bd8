#pragma once
// How a key press becomes the one byte that a field's key notification sees.

#include <QString>

#include <functional>

class QKeyEvent;

// What a key press types.
struct TypedKey {
    enum Kind {
        NoCharacter,  // Delete, arrows, Home...: the field handles the key itself
        Outside,      // a character that the code page lacks: dropped
        Character,    // one byte in `byte`
    };
    Kind kind = NoCharacter;
    unsigned char byte = 0;
};

// Enter, Return and keypad Enter give 13, Esc 27, Backspace 8, Ctrl+letter
// its control character (Ctrl+A = 1 ... Ctrl+Z = 26); anything else the
// character the key types. Tab is never a character here: the form takes it.
TypedKey TypedKeyOf(const QKeyEvent& event);
// One character of a key's text.
TypedKey TypedKeyOf(QChar ch);
// True for Tab and Shift+Tab (Backtab), without Ctrl or Alt.
bool IsFocusKey(const QKeyEvent& event, bool* backwards = nullptr);

// Where a key press goes in a field: the one key path of both kinds of edit.
struct KeyRoute {
    enum Kind {
        Toolkit,  // no character (Delete, arrows): the field's own handling
        Several,  // several characters at once: each one on its own, as text
        Dropped,  // nothing to type: outside the code page, or discarded
        Typed,    // byte, as the key notification left it
    };
    Kind kind = Dropped;
    unsigned char byte = 0;
    unsigned char keyByte = 0;  // the key's own character (13 for Enter and Ctrl+M)
    // The notification left the key's own character (the key then types as
    // the toolkit would type it, shortcuts included).
    bool unchanged = false;
};

// Accepts the event unless the toolkit is to handle it, and asks keyPress
// (the widget's key callback: the byte to type instead, 0 for none) about
// the key's character.
KeyRoute RouteKeyPress(QKeyEvent& event, const std::function<unsigned char(unsigned char)>& keyPress);
