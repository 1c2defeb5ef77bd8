#include "platform/Accessibility.h"

#include "platform/Control.h"
#include "platform/Edit.h"
#include "platform/qt/FormWidget.h"
#include "platform/qt/TypedKey.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

// The press action of each widget reported as a push button.
QHash<const QObject*, std::function<void()>>& presses()
{
    static QHash<const QObject*, std::function<void()>> table;
    return table;
}

class PushButtonAccessible : public QAccessibleWidget {
public:
    explicit PushButtonAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Button) {}

    QAccessible::Role role() const override
    {
        return named() ? QAccessible::Button : QAccessible::Graphic;
    }

    // The name only: a proxy's internal text is never read out.
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? widget()->accessibleName() : QString();
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (named())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& action) override
    {
        if (action != pressAction() || !named()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        QTimer::singleShot(0, widget(), [target = QPointer<QWidget>(widget())] {
            if (!target)
                return;
            // A click cannot reach a window under an open modal box, and
            // neither may a screen reader's press.
            if (const QWidget* modal = QApplication::activeModalWidget(); modal && modal != target->window())
                return;
            if (const auto press = presses().value(target.data()))
                press();
        });
    }

    QStringList keyBindingsForAction(const QString& action) const override
    {
        if (action == pressAction() && widget()->focusPolicy() != Qt::NoFocus)
            return {QStringLiteral("Return")};
        return QAccessibleWidget::keyBindingsForAction(action);
    }

private:
    bool named() const { return !widget()->accessibleName().isEmpty(); }
};

// A form's window: a frame, or a dialog with the modal state while it is
// shown modally (the toolkit calls both a bare "client" area).
class FormAccessible : public QAccessibleWidget {
public:
    explicit FormAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Window) {}

    QAccessible::Role role() const override
    {
        return modal() ? QAccessible::Dialog : QAccessible::Window;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.modal = modal();
        return s;
    }

private:
    bool modal() const { return widget()->windowModality() != Qt::NonModal; }
};

QAccessibleInterface* layerFactory(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (dynamic_cast<FormWidget*>(widget))
        return new FormAccessible(widget);
    if (presses().contains(widget))
        return new PushButtonAccessible(widget);
    return nullptr;
}

} // namespace

void InstallAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(layerFactory);
        return true;
    }();
    (void)installed;
}

void ReportAsPushButton(Control& control, std::function<void()> press)
{
    QWidget* widget = control.Widget();
    InstallAccessibility();
    presses().insert(widget, std::move(press));
    QObject::connect(widget, &QObject::destroyed, [widget] { presses().remove(widget); });
    // The toolkit builds an object's interface on its first accessibility
    // event and keeps it; one built before this call is of the wrong kind.
    if (QAccessibleInterface* built = QAccessible::queryAccessibleInterface(widget);
        built && !dynamic_cast<PushButtonAccessible*>(built))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(built));
}

void ReportAsPushButton(Edit& proxy)
{
    ReportAsPushButton(proxy, [&proxy] { AskKeyHandler(proxy.OnKeyPress, KeyEnter); });
}
