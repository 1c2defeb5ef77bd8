/*
 * Reduces a key event to a code page byte and decides who handles it. RouteKeyPress sorts out
 * multi-character events first, then asks TypedKeyOf for the byte and offers that to the key
 * callback; the returned KeyRoute tells the widget what is left to do. No state is kept between
 * keys.
 */
#include "platform/qt/TypedKey.h"

#include "platform/qt/Charset.h"

#include <QKeyEvent>

TypedKey TypedKeyOf(QChar ch)
{
    const int byte = ByteOfChar(ch);
    if (byte < 0)
        return {TypedKey::Outside, 0};
    return {TypedKey::Character, static_cast<unsigned char>(byte)};
}

TypedKey TypedKeyOf(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return {TypedKey::Character, 13};
    case Qt::Key_Escape:
        return {TypedKey::Character, 27};
    case Qt::Key_Backspace:
        return {TypedKey::Character, 8};
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:  // X11 gives it the text "\x7f", but it types nothing
        return {};
    default:
        break;
    }
    const auto mods = event.modifiers();
    // Taken from the key code, not the event's text: Ctrl+C gives 'C' - 'A' + 1 = 3. With Alt also
    // held the text decides, because AltGr can arrive as Ctrl+Alt.
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier)
        && event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z) {
        return {TypedKey::Character, static_cast<unsigned char>(event.key() - Qt::Key_A + 1)};
    }
    const QString text = event.text();
    if (text.isEmpty())
        return {};
    if (text.size() == 2 && text.at(0).isHighSurrogate())
        return {TypedKey::Outside, 0};
    return TypedKeyOf(text.at(0));
}

KeyRoute RouteKeyPress(QKeyEvent& event, const std::function<unsigned char(unsigned char)>& keyPress)
{
    const bool enter = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
    // Returns before keyPress is asked, so the caller must offer each character itself. Enter is
    // exempt and gives 13 whatever its text.
    if (event.text().size() > 1 && !enter) {
        event.accept();
        return {KeyRoute::Several};
    }
    const TypedKey typed = TypedKeyOf(event);
    if (typed.kind == TypedKey::NoCharacter)
        return {KeyRoute::Toolkit};
    event.accept();
    // Byte 0 means "nothing" in the callback's answer, so a typed NUL is dropped before the
    // callback sees it.
    if (typed.kind == TypedKey::Outside || typed.byte == 0)
        return {KeyRoute::Dropped};
    const unsigned char byte = keyPress ? keyPress(typed.byte) : typed.byte;
    if (byte == 0)
        return {KeyRoute::Dropped};
    // If keyPress turns 44 into 46, byte is 46, keyByte stays 44 and unchanged is false.
    return {KeyRoute::Typed, byte, typed.byte, byte == typed.byte};
}

bool IsFocusKey(const QKeyEvent& event, bool* backwards)
{
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    const bool back = event.key() == Qt::Key_Backtab
        || (event.key() == Qt::Key_Tab && (event.modifiers() & Qt::ShiftModifier));
    if (!back && event.key() != Qt::Key_Tab)
        return false;
    // Written only when the result is true; otherwise the caller's variable keeps its value.
    if (backwards)
        *backwards = back;
    return true;
}
