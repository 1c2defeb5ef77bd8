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
    std::function<unsigned char(unsigned char)> keyPress;
    // Runs after each real change of the text.
    std::function<void()> changed;

    void SetMaxChars(int maxChars) { maxChars_ = maxChars; }
    int MaxChars() const { return maxChars_; }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const KeyRoute route = RouteKeyPress(*event, keyPress);
        switch (route.kind) {
        case KeyRoute::Toolkit:
            Field::keyPressEvent(event);
            break;
        case KeyRoute::Several:
            TypeText(event->text());
            break;
        case KeyRoute::Dropped:
            break;
        case KeyRoute::Typed:
            TypeKey(*event, route);
            break;
        }
    }
    // Characters that arrive several at a time: each one on its own.
    virtual void TypeText(const QString& text) = 0;
    // One key's character, as the key notification left it.
    virtual void TypeKey(QKeyEvent& event, const KeyRoute& route) = 0;
    // The byte that keyPress leaves of typed (0: discarded).
    unsigned char OfferKey(unsigned char typed) { return keyPress ? keyPress(typed) : typed; }

    int maxChars_ = 0;  // 0: no limit
};
