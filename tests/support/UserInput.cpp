/*
 * Turns characters, bytes and clicks into QTest events on the widget that WidgetOf gives for a
 * control. TypeByte maps its byte to a character and hands it to TypeText, which sends a press and
 * a release for each character, carrying both a key code and the text. ShowAndExpose comes before
 * any input to a form's controls.
 */
#include "platform/qt/TestAccess.h"
#include "tests/support/UserInput.h"

#include "platform/Control.h"
#include "platform/Form.h"
#include "platform/qt/Charset.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QWidget>
#include <QtTest>

namespace {

Qt::Key KeyOfChar(QChar ch)
{
    switch (ch.unicode()) {
    case u'\r':
        return Qt::Key_Return;
    case 0x1B:
        return Qt::Key_Escape;
    case u'\b':
        return Qt::Key_Backspace;
    case u'\t':
        return Qt::Key_Tab;
    default:
        break;
    }
    // Both cases of a letter share one key: 'a' and 'A' give 0x41, Qt::Key_A. A character such as
    // 'é' falls outside printable ASCII and gets Key_unknown, so only the event's text tells what
    // was typed.
    const QChar upper = ch.toUpper();
    if (upper.unicode() >= 0x20 && upper.unicode() < 0x7F)
        return Qt::Key(upper.unicode());
    return Qt::Key_unknown;
}

} // namespace

void PressKey(Control& control, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(WidgetOf(control), key, modifiers);
}

void TypeText(Control& control, const QString& text)
{
    for (QChar ch : text) {
        // Shift is set for uppercase letters only; '!' is sent without it.
        const Qt::KeyboardModifiers mods = ch.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
        QTest::sendKeyEvent(QTest::Press, WidgetOf(control), KeyOfChar(ch), QString(ch), mods);
        QTest::sendKeyEvent(QTest::Release, WidgetOf(control), KeyOfChar(ch), QString(ch), mods);
    }
}

void TypeByte(Control& control, unsigned char byte)
{
    TypeText(control, QString(CharOfByte(byte)));
}

void ClickControl(Control& control)
{
    QTest::mouseClick(WidgetOf(control), Qt::LeftButton, Qt::NoModifier, WidgetOf(control)->rect().center());
}

void SetClipboardText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}

void ShowAndExpose(Form& form)
{
    form.Show();
    (void)QTest::qWaitForWindowExposed(WidgetOf(form));
    // A window takes input once its first frame is on the screen.
    (void)QTest::qWaitFor([&] { return form.FirstFrameOnScreen(); });
}
