#pragma once
// What the widgets behind both kinds of edit share: the key path (every
// typed character goes to the key notification first), their own maximum
// length and the change callback.

#include "platform/qt/TypedKey.h"

#include <QKeyEvent>

#include <functional>

template <class Field>
class TypingWidget : public Field {
public:
    // Runs for each typed byte; returns the byte to type instead (0: none).
    std::function<unsigned char(unsigned char)> KeyPress;
    // Runs after each real change of the text.
    std::function<void()> Changed;

    void SetMaxChars(int maxChars) { maxChars_ = maxChars; }
    int MaxChars() const { return maxChars_; }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const KeyRoute route = RouteKeyPress(*event, KeyPress);
        switch (route.kind) {
        case KeyRoute::Toolkit:
            Field::keyPressEvent(event);
            break;
        case KeyRoute::Several:
            typeText(event->text());
            break;
        case KeyRoute::Dropped:
            break;
        case KeyRoute::Typed:
            typeKey(*event, route);
            break;
        }
    }
    // Characters that arrive several at a time: each one on its own.
    virtual void typeText(const QString& text) = 0;
    // One key's character, as the key notification left it.
    virtual void typeKey(QKeyEvent& event, const KeyRoute& route) = 0;
    // The byte that KeyPress leaves of typed (0: discarded).
    unsigned char offerKey(unsigned char typed) { return KeyPress ? KeyPress(typed) : typed; }

    int maxChars_ = 0;  // 0: no limit
};
