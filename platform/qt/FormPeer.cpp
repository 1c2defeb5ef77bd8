#include "platform/qt/FormPeer.h"

#include "platform/qt/OneSize.h"
#include "platform/qt/TypedKey.h"
#include "platform/qt/WindowOrder.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QKeyEvent>

namespace {

bool IsInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

} // namespace

FormPeer::FormPeer(std::unique_ptr<FormEvents> events)
    : QWidget(nullptr, Qt::Window), form_(std::move(events)), oneSize_(new OneSizeKeeper(*this))
{
    setFocusPolicy(Qt::NoFocus);
}

FormPeer::~FormPeer()
{
    ForgetShown(this);
}

void FormPeer::SetOneSize(QSize size)
{
    oneSize_->SetSize(size);
}

void FormPeer::Watch(QWidget* controlWidget)
{
    controlWidget->installEventFilter(this);
    for (QWidget* inner : controlWidget->findChildren<QWidget*>())
        inner->installEventFilter(this);
}

void FormPeer::FocusOn(const QObject* controlWidget)
{
    form_->FocusOn(controlWidget, false);
}

bool FormPeer::event(QEvent* event)
{
    if (form_->HoldsInput() && IsInput(event->type()))
        return true;
    bool backwards = false;
    if (event->type() == QEvent::KeyPress && IsFocusKey(*static_cast<QKeyEvent*>(event), &backwards)) {
        form_->FocusNext(backwards);
        return true;
    }
    return QWidget::event(event);
}

bool FormPeer::eventFilter(QObject* watched, QEvent* event)
{
    if (form_->HoldsInput() && IsInput(event->type()))
        return true;
    switch (event->type()) {
    case QEvent::KeyPress: {
        bool backwards = false;
        if (IsFocusKey(*static_cast<QKeyEvent*>(event), &backwards)) {
            form_->FocusNext(backwards);
            return true;
        }
        break;
    }
    case QEvent::ShortcutOverride:
        // Tab must reach the form as a key press, whatever the widget thinks.
        if (IsFocusKey(*static_cast<QKeyEvent*>(event)))
            event->accept();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        form_->FocusOn(watched, true);
        break;
    case QEvent::FocusIn:
        // Whatever gave it (a click, a screen reader, the window manager's
        // activation, a closing menu): the form decides whether it moves.
        form_->FocusOn(watched, static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason);
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void FormPeer::closeEvent(QCloseEvent* event)
{
    // The form decides; it hides the window itself when it may close.
    event->ignore();
    form_->CloseRequested();
}

void FormPeer::showEvent(QShowEvent* event)
{
    NoteShown(this);
    QWidget::showEvent(event);
}

void FormPeer::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        form_->Hidden();
}

void FormPeer::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    form_->FramePainted();
}

bool FormPeer::focusNextPrevChild(bool)
{
    // Qt asks this when the window is activated without a focus child; the
    // Tab keys never get here, the filter above takes them.
    form_->FollowFocus();
    return true;
}
