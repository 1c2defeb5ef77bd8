// The Qt side of the message boxes: Qt's box, centred over its form.
#include "platform/Toolkit.h"

#include "platform/qt/Charset.h"
#include "platform/qt/OneSize.h"
#include "platform/qt/WindowOrder.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

namespace {

// A message box that tells a close by its own close button apart from the
// escape button, which QMessageBox would otherwise report.
class MessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;
    bool ClosedByCloseButton() const { return closed_; }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (!clickedButton())
            closed_ = true;
        QMessageBox::closeEvent(event);
    }
    // The box has its final size only now; it goes to the middle of the
    // screen its owner is on (the primary screen when it has none), wherever
    // the owner was moved. (Wayland lets no window place itself; there the
    // compositor places the box, transient for its owner.)
    // The box sizes itself to its contents whenever its layout asks, with
    // the toolkit's fixed size; not while the compositor has given it
    // another (OneSize.h), and afterwards its one size is kept there.
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::LayoutRequest)
            return QMessageBox::event(event);
        if (oneSize_->InOtherSize())
            return QDialog::event(event);
        const bool result = QMessageBox::event(event);
        if (isVisible())
            oneSize_->SetSize(maximumSize());
        return result;
    }
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        oneSize_->SetSize(size());
        const QWidget* owner = parentWidget();
        const QScreen* screen = owner ? owner->window()->screen() : QGuiApplication::primaryScreen();
        if (screen)
            move(CentredIn(screen->geometry(), frameGeometry().size()));
    }

private:
    bool closed_ = false;
    OneSizeKeeper* oneSize_ = new OneSizeKeeper(*this);
};

// Boxes belong to the form the user works in (a modal one first); the window
// manager keeps them above it.
QWidget* BoxParent()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return LastShownVisible();
}

QMessageBox::Icon IconOf(BoxIcon icon)
{
    switch (icon) {
    case BoxIcon::Information:
        return QMessageBox::Information;
    case BoxIcon::Warning:
        return QMessageBox::Warning;
    case BoxIcon::Question:
        return QMessageBox::Question;
    case BoxIcon::Error:
        break;
    }
    return QMessageBox::Critical;
}

QMessageBox::ButtonRole RoleOf(ModalAnswer answer)
{
    switch (answer) {
    case ModalAnswer::Yes:
        return QMessageBox::YesRole;
    case ModalAnswer::No:
        return QMessageBox::NoRole;
    case ModalAnswer::None:
    case ModalAnswer::Ok:
        break;
    }
    return QMessageBox::AcceptRole;
}

} // namespace

ModalAnswer RunMessageBox(BoxIcon icon, const std::string& caption, const std::string& text,
                          const std::vector<BoxButton>& buttons, ModalAnswer escape)
{
    QPointer<QWidget> parent = BoxParent();
    MessageBox box(IconOf(icon), QString::fromStdString(caption), TextOfBytes(text), QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    std::vector<std::pair<QPushButton*, ModalAnswer>> answers;
    for (const BoxButton& b : buttons) {
        QPushButton* button = box.addButton(QString::fromStdString(b.text), RoleOf(b.answer));
        answers.emplace_back(button, b.answer);
        if (b.answer == escape)
            box.setEscapeButton(button);
    }
    box.setDefaultButton(answers.front().first);
    box.exec();
    if (parent && parent->isVisible())
        parent->activateWindow();
    if (box.ClosedByCloseButton())
        return ModalAnswer::None;
    for (const auto& [button, answer] : answers) {
        if (box.clickedButton() == button)
            return answer;
    }
    return ModalAnswer::None;
}

void SystemBeep()
{
    QApplication::beep();
}
