/*
 * A 5 ms timer looks for an active, visible message box, copies what it shows into a record, then
 * sends it one action. The record is made before the answer, because answering can end the box.
 * The length of seen_ drives both Count() and the choice of the next action, so records must be
 * added in the order in which boxes are met.
 */
#include "tests/support/BoxAnswerer.h"

#include "platform/qt/Charset.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include <stdexcept>

namespace {

BoxAnswerer::Icon IconOf(QMessageBox::Icon icon)
{
    switch (icon) {
    case QMessageBox::Information:
        return BoxAnswerer::Icon::Information;
    case QMessageBox::Warning:
        return BoxAnswerer::Icon::Warning;
    case QMessageBox::Question:
        return BoxAnswerer::Icon::Question;
    case QMessageBox::Critical:
        return BoxAnswerer::Icon::Critical;
    case QMessageBox::NoIcon:
        break;
    }
    return BoxAnswerer::Icon::None;
}

// Captions are compared whole, mnemonic ampersand included: "&Yes" does not match a button whose
// text is "Yes".
QAbstractButton* ButtonOf(QMessageBox& box, const QString& caption)
{
    for (QAbstractButton* button : box.buttons()) {
        if (button->text() == caption)
            return button;
    }
    return nullptr;
}

} // namespace

BoxAnswerer::BoxAnswerer(Action action) : BoxAnswerer({action}) {}

BoxAnswerer::BoxAnswerer(std::initializer_list<Action> actions) : actions_(actions)
{
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
    timer_.start();
}

BoxAnswerer::~BoxAnswerer() = default;

const BoxAnswerer::Box& BoxAnswerer::Seen(int index) const
{
    // Checked before the cast, which would turn -1 into a huge index. Seen() throws too when no
    // box has come yet, as index 0 is not below a count of 0.
    if (index < 0 || index >= Count())
        throw std::out_of_range("BoxAnswerer: no such box was shown");
    return seen_[std::size_t(index)];
}

void BoxAnswerer::poll()
{
    // The cast gives null both when nothing is modal and when the modal widget is of another
    // class, so other dialogs are left alone and the next tick looks again.
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible())
        return;
    Box shown;
    shown.caption = BytesOfText(box->windowTitle());
    shown.text = BytesOfText(box->text());
    // The box lays its buttons out by role; their order of creation is the
    // order of the children.
    for (QPushButton* button : box->findChildren<QPushButton*>())
        shown.buttons.push_back(BytesOfText(button->text()));
    if (box->defaultButton())
        shown.defaultButton = BytesOfText(box->defaultButton()->text());
    shown.icon = IconOf(box->icon());
    // With two actions, the first box gets actions_[0], the second actions_[1] and a third
    // CloseButton. This must come before the push_back, which would shift the index by one.
    const Action action = seen_.size() < actions_.size() ? actions_[seen_.size()] : CloseButton;
    seen_.push_back(std::move(shown));
    answer(*box, action);
}

void BoxAnswerer::answer(QMessageBox& box, Action action)
{
    // Without a focused child the key goes to the box itself.
    QWidget* focused = box.focusWidget() ? box.focusWidget() : &box;
    switch (action) {
    case PressEnter:
        QTest::keyClick(focused, Qt::Key_Return);
        return;
    case PressEscape:
        QTest::keyClick(focused, Qt::Key_Escape);
        return;
    case CloseButton:
        box.close();
        return;
    case ClickYes:
    case ClickNo:
    case ClickOk: {
        const QString caption = action == ClickYes ? QStringLiteral("&Yes")
            : action == ClickNo                    ? QStringLiteral("&No")
                                                   : QStringLiteral("OK");
        if (QAbstractButton* button = ButtonOf(box, caption))
            QTest::mouseClick(button, Qt::LeftButton);
        else
            qWarning("BoxAnswerer: the box has no button %s", qPrintable(caption));
        return;
    }
    }
}
