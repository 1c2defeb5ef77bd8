/*
 * Translates Qt events on a form's window and its controls into calls on the Form, which decides
 * about focus and closing. Watch installs the window as event filter on a control's widget and its
 * inner widgets, so eventFilter sees their Tab keys, presses and focus gains before they do, while
 * event handles what reaches the window itself. Both drop input while the form's holdsInput() is
 * true. A static list of shown windows, kept up to date by showEvent and the destructor, serves
 * LastShownVisible.
 */
#include "platform/FormWidget.h"

#include "platform/Control.h"
#include "platform/ErrorHandler.h"
#include "platform/Form.h"
#include "platform/TypedKey.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>

#include <algorithm>
#include <vector>

namespace {

std::vector<QPointer<QWidget>>& showOrder()
{
    static std::vector<QPointer<QWidget>> order;
    return order;
}

bool isInput(QEvent::Type type)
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

// Focus that Qt gives by itself, not by following the form.
bool isToolkitFocus(Qt::FocusReason reason)
{
    return reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason
        || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

} // namespace

QPoint CentredIn(const QRect& area, const QSize& size)
{
    // For an area 1921 wide and a window of 300, 1621 / 2.0 is 810.5 and the offset becomes 811.
    return {area.x() + qRound((area.width() - size.width()) / 2.0),
            area.y() + qRound((area.height() - size.height()) / 2.0)};
}

FormWidget::FormWidget(Form& form) : QWidget(nullptr, Qt::Window), form_(form)
{
    setFocusPolicy(Qt::NoFocus);
}

FormWidget::~FormWidget()
{
    auto& order = showOrder();
    order.erase(std::remove(order.begin(), order.end(), this), order.end());
}

void FormWidget::Watch(QWidget* controlWidget)
{
    controlWidget->installEventFilter(this);
    // Reaches only the widgets that exist now; inner widgets created later need another Watch
    // call.
    for (QWidget* inner : controlWidget->findChildren<QWidget*>())
        inner->installEventFilter(this);
}

QWidget* FormWidget::LastShownVisible()
{
    const auto& order = showOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        // Entries whose widget is gone read as null through QPointer, so they are skipped.
        if (*it && (*it)->isVisible())
            return *it;
    }
    return nullptr;
}

bool FormWidget::event(QEvent* event)
{
    if (form_.holdsInput() && isInput(event->type()))
        return true;
    bool backwards = false;
    if (event->type() == QEvent::KeyPress && IsFocusKey(*static_cast<QKeyEvent*>(event), &backwards)) {
        form_.focusNext(backwards);
        return true;
    }
    return QWidget::event(event);
}

bool FormWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (form_.holdsInput() && isInput(event->type()))
        return true;
    switch (event->type()) {
    case QEvent::KeyPress: {
        bool backwards = false;
        if (IsFocusKey(*static_cast<QKeyEvent*>(event), &backwards)) {
            form_.focusNext(backwards);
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
        // The press is not consumed, so the widget still handles it. When the focus event for the
        // same click came first, the control is already active and moveFocus runs no second
        // OnEnter.
        if (Control* control = form_.controlOf(watched); control && control->TakesFocus())
            form_.moveFocus(control, true);
        break;
    case QEvent::FocusIn:
        // Focus with another reason, such as ActiveWindowFocusReason, does not change the active
        // control here.
        if (isToolkitFocus(static_cast<QFocusEvent*>(event)->reason())) {
            const bool byMouse = static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason;
            if (Control* control = form_.controlOf(watched); control && control->TakesFocus())
                form_.moveFocus(control, byMouse);
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void FormWidget::closeEvent(QCloseEvent* event)
{
    // The form decides; it hides the window itself when it may close.
    event->ignore();
    form_.Close();
}

void FormWidget::showEvent(QShowEvent* event)
{
    auto& order = showOrder();
    // Removing the old entry first keeps one per window and moves a form shown again to the end,
    // the most recent place.
    order.erase(std::remove(order.begin(), order.end(), this), order.end());
    order.emplace_back(this);
    QWidget::showEvent(event);
}

void FormWidget::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, for example on minimising, and must not run
    // OnHide.
    if (!event->spontaneous())
        Guarded(form_.OnHide);
}

void FormWidget::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    form_.framePainted();
}

bool FormWidget::focusNextPrevChild(bool)
{
    // Qt asks this when the window is activated without a focus child; the
    // Tab keys never get here, the filter above takes them.
    form_.followFocus();
    return true;
}
