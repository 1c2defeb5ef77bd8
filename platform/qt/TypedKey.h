#pragma once
// How a key press becomes the one byte that a field's key notification sees.

#include "platform/core/Types.h"

#include <QString>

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

// Runs a field's key notification on a typed byte under the default error
// handler and returns the byte to type instead (0: none). A key whose handler
// failed is not typed.
unsigned char AskKeyHandler(const KeyPressEvent& handler, unsigned char typed);
