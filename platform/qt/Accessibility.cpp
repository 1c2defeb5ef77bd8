#include "platform/Accessibility.h"

#include "platform/Control.h"
#include "platform/Edit.h"
#include "platform/qt/ControlPeer.h"
#include "platform/qt/EditWidget.h"
#include "platform/qt/FormPeer.h"
#include "platform/qt/RichEditWidget.h"
#include "platform/qt/TypedKey.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <limits>

namespace {

// What the layer says about a widget, where it says more than the toolkit.
struct Report {
    enum Kind { PushButton, Number, LeftOut };
    Kind kind = PushButton;
    std::function<void()> press;    // push buttons
    QPointer<const QWidget> place;  // a proxy: the picture whose place it takes
};

QHash<const QObject*, Report>& Reports()
{
    static QHash<const QObject*, Report> table;
    return table;
}

const Report* ReportOf(const QObject* object)
{
    const auto found = Reports().constFind(object);
    return found == Reports().cend() ? nullptr : &*found;
}

bool IsLeftOut(const QObject* object)
{
    const Report* report = ReportOf(object);
    return report && report->kind == Report::LeftOut;
}

// A screen reader's request, run as input: from the event loop once the
// reader's call has returned, only while the widget lives, and not into a
// window under an open modal box (which a click cannot reach either).
void RunAsInput(QWidget* widget, std::function<void()> request)
{
    QTimer::singleShot(0, widget, [target = QPointer<QWidget>(widget), request = std::move(request)] {
        if (!target)
            return;
        if (const QWidget* modal = QApplication::activeModalWidget(); modal && modal != target->window())
            return;
        request();
    });
}

// Moves the form's focus to the control of widget, with the exit and enter
// steps of any move, and brings its window forward.
void FocusThroughForm(QWidget* widget)
{
    if (auto* form = dynamic_cast<FormPeer*>(widget->window())) {
        if (!form->isActiveWindow())
            form->activateWindow();
        form->FocusOn(widget);
    }
}

// The layer's controls: the focus action is input like any other request.
class ControlAccessible : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    void doAction(const QString& action) override
    {
        if (action == setFocusAction()) {
            if (widget()->isEnabled() && widget()->focusPolicy() != Qt::NoFocus)
                RunAsInput(widget(), [field = widget()] { FocusThroughForm(field); });
            return;
        }
        QAccessibleWidget::doAction(action);
    }
};

class PushButtonAccessible : public ControlAccessible {
public:
    explicit PushButtonAccessible(QWidget* widget) : ControlAccessible(widget, QAccessible::Button) {}

    QAccessible::Role role() const override
    {
        return Named() ? QAccessible::Button : QAccessible::Graphic;
    }

    // The name only: a proxy's internal text is never read out.
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? widget()->accessibleName() : QString();
    }

    // A proxy is where its picture is; it is neither hidden nor off the
    // window, as its own widget is. What lies beyond the window's edge (of
    // the About hot area) is not shown and not part of it.
    QRect rect() const override
    {
        const QWidget* place = PlaceOf() ? PlaceOf() : widget();
        const QWidget* window = place->window();
        const QRect shown(place->mapToGlobal(QPoint(0, 0)), place->size());
        return shown.intersected(QRect(window->mapToGlobal(QPoint(0, 0)), window->size()));
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = ControlAccessible::state();
        if (const QWidget* place = PlaceOf()) {
            s.invisible = !place->isVisible();
            s.offscreen = s.invisible;
        }
        return s;
    }

    QStringList actionNames() const override
    {
        QStringList names = ControlAccessible::actionNames();
        if (Named())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& action) override
    {
        if (action != pressAction() || !Named()) {
            ControlAccessible::doAction(action);
            return;
        }
        if (const Report* report = ReportOf(widget()); report && report->press)
            RunAsInput(widget(), report->press);
    }

    QStringList keyBindingsForAction(const QString& action) const override
    {
        if (action == pressAction() && widget()->focusPolicy() != Qt::NoFocus)
            return {QStringLiteral("Return")};
        return ControlAccessible::keyBindingsForAction(action);
    }

private:
    bool Named() const { return !widget()->accessibleName().isEmpty(); }
    const QWidget* PlaceOf() const
    {
        const Report* report = ReportOf(widget());
        return report ? report->place.data() : nullptr;
    }
};

// An edit field, of either kind: a single-line text that a screen reader
// reads, and edits as input (see the header); a number is a value as well.
class FieldAccessible : public ControlAccessible,
                        public QAccessibleTextInterface,
                        public QAccessibleEditableTextInterface,
                        public QAccessibleValueInterface {
public:
    explicit FieldAccessible(QWidget* widget) : ControlAccessible(widget, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        switch (type) {
        case QAccessible::TextInterface:
            return static_cast<QAccessibleTextInterface*>(this);
        case QAccessible::EditableTextInterface:
            return ReadOnly() ? nullptr : static_cast<QAccessibleEditableTextInterface*>(this);
        case QAccessible::ValueInterface:
            return IsNumber() ? static_cast<QAccessibleValueInterface*>(this) : nullptr;
        default:
            return ControlAccessible::interface_cast(type);
        }
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return FieldText();
        return ControlAccessible::text(t);
    }

    void setText(QAccessible::Text t, const QString& text) override
    {
        if (t == QAccessible::Value)
            replaceText(0, characterCount(), text);
        else
            ControlAccessible::setText(t, text);
    }

    // One line of text: the scroll bars that the rich-text field keeps
    // switched off are no part of it.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QAccessible::State state() const override
    {
        QAccessible::State s = ControlAccessible::state();
        s.editable = !ReadOnly();
        s.readOnly = ReadOnly();
        s.selectableText = true;
        s.multiLine = false;
        return s;
    }

    // Text.
    QString text(int startOffset, int endOffset) const override
    {
        return FieldText().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(FieldText().size()); }
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (selectionIndex == 0 && HasSelection())
            SelectedRange(startOffset, endOffset);
    }
    int selectionCount() const override { return HasSelection() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int) override { setCursorPosition(cursorPosition()); }
    QRect characterRect(int offset) const override
    {
        const QRect local = CharacterRectIn(offset);
        return QRect(widget()->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint& point) const override { return OffsetAt(widget()->mapFromGlobal(point)); }
    void scrollToSubstring(int, int) override {}
    // No attributes, in one run over the whole text (a reader that reads
    // the text run by run must get every character).
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    // Editable text: every edit is input.
    void deleteText(int startOffset, int endOffset) override { replaceText(startOffset, endOffset, {}); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString& text) override
    {
        // Entering a text field shows its raw text, of another length: an
        // edit of the whole text is one of the whole raw text.
        const bool whole = startOffset <= 0 && endOffset >= characterCount();
        QWidget* field = widget();
        RunAsInput(field, [field, startOffset, endOffset, whole, text] {
            FocusThroughForm(field);
            // Typing goes where the focus went (an exit step may have sent it
            // elsewhere).
            if (field->window()->focusWidget() != field)
                return;
            // The interface of the field as it is now (it is made anew when
            // the field is reported again).
            auto* self = dynamic_cast<FieldAccessible*>(QAccessible::queryAccessibleInterface(field));
            if (self)
                self->PasteOver(whole ? 0 : startOffset, whole ? self->characterCount() : endOffset, text);
        });
    }

    // Value, of a number.
    QVariant currentValue() const override
    {
        bool ok = false;
        const qlonglong value = FieldText().toLongLong(&ok);
        return ok ? QVariant(value) : QVariant();
    }
    void setCurrentValue(const QVariant& value) override
    {
        replaceText(0, characterCount(), QString::number(value.toLongLong()));
    }
    QVariant maximumValue() const override { return std::numeric_limits<std::int32_t>::max(); }
    QVariant minimumValue() const override { return std::numeric_limits<std::int32_t>::min(); }
    QVariant minimumStepSize() const override { return 1; }

protected:
    virtual QString FieldText() const = 0;
    virtual bool ReadOnly() const = 0;
    virtual bool HasSelection() const = 0;
    virtual void SelectedRange(int* start, int* end) const = 0;
    virtual QRect CharacterRectIn(int offset) const = 0;
    virtual int OffsetAt(const QPoint& local) const = 0;
    virtual void PasteOver(int start, int end, const QString& text) = 0;

private:
    bool IsNumber() const
    {
        const Report* report = ReportOf(widget());
        return report && report->kind == Report::Number;
    }
};

class LineFieldAccessible final : public FieldAccessible {
public:
    using FieldAccessible::FieldAccessible;

    int cursorPosition() const override { return Line()->cursorPosition(); }
    void setCursorPosition(int position) override { Line()->setCursorPosition(position); }
    void setSelection(int, int startOffset, int endOffset) override
    {
        Line()->setSelection(startOffset, endOffset - startOffset);
    }

protected:
    QString FieldText() const override { return Line()->text(); }
    bool ReadOnly() const override { return Line()->isReadOnly(); }
    bool HasSelection() const override { return Line()->hasSelectedText(); }
    void SelectedRange(int* start, int* end) const override
    {
        *start = Line()->selectionStart();
        *end = *start + Line()->selectionLength();
    }
    QRect CharacterRectIn(int offset) const override { return Line()->CharacterRect(offset); }
    int OffsetAt(const QPoint& local) const override { return Line()->cursorPositionAt(local); }
    void PasteOver(int start, int end, const QString& text) override { Line()->PasteOver(start, end, text); }

private:
    EditWidget* Line() const { return static_cast<EditWidget*>(widget()); }
};

class RichFieldAccessible final : public FieldAccessible {
public:
    using FieldAccessible::FieldAccessible;

    int cursorPosition() const override { return Edit()->textCursor().position(); }
    void setCursorPosition(int position) override { setSelection(0, position, position); }
    void setSelection(int, int startOffset, int endOffset) override
    {
        QTextCursor cursor = Edit()->textCursor();
        cursor.setPosition(std::clamp(startOffset, 0, Edit()->Length()));
        cursor.setPosition(std::clamp(endOffset, 0, Edit()->Length()), QTextCursor::KeepAnchor);
        Edit()->setTextCursor(cursor);
    }

protected:
    QString FieldText() const override { return Edit()->toPlainText(); }
    bool ReadOnly() const override { return Edit()->isReadOnly(); }
    bool HasSelection() const override { return Edit()->textCursor().hasSelection(); }
    void SelectedRange(int* start, int* end) const override
    {
        *start = Edit()->textCursor().selectionStart();
        *end = Edit()->textCursor().selectionEnd();
    }
    QRect CharacterRectIn(int offset) const override { return Edit()->CharacterRect(offset); }
    int OffsetAt(const QPoint& local) const override
    {
        return Edit()->cursorForPosition(local - Edit()->viewport()->pos()).position();
    }
    void PasteOver(int start, int end, const QString& text) override { Edit()->PasteOver(start, end, text); }

private:
    RichEditWidget* Edit() const { return static_cast<RichEditWidget*>(widget()); }
};

// A window: a form's, a frame, or a dialog with the modal state while it is
// shown modally (the toolkit calls a form a bare "client" area); a message
// box is an alert, modal as it always is. Decoration left out of the tree is
// not among its children.
class WindowAccessible : public QAccessibleWidget {
public:
    explicit WindowAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Window) {}

    QAccessible::Role role() const override
    {
        if (qobject_cast<QMessageBox*>(widget()))
            return QAccessible::AlertMessage;
        return Modal() ? QAccessible::Dialog : QAccessible::Window;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.modal = Modal();
        return s;
    }

    QString text(QAccessible::Text t) const override
    {
        if (const auto* box = qobject_cast<QMessageBox*>(widget()); box && t == QAccessible::Description)
            return box->text();
        return QAccessibleWidget::text(t);
    }

    int childCount() const override { return int(Children().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> shown = Children();
        return index >= 0 && index < shown.size() ? QAccessible::queryAccessibleInterface(shown[index]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child ? int(Children().indexOf(qobject_cast<QWidget*>(child->object()))) : -1;
    }

private:
    bool Modal() const
    {
        const auto* dialog = qobject_cast<const QDialog*>(widget());
        return widget()->windowModality() != Qt::NonModal || (dialog && dialog->isModal());
    }
    QList<QWidget*> Children() const
    {
        QList<QWidget*> shown;
        for (QObject* object : widget()->children()) {
            auto* child = qobject_cast<QWidget*>(object);
            if (child && !child->isWindow() && !IsLeftOut(child))
                shown.append(child);
        }
        return shown;
    }
};

QAccessibleInterface* LayerFactory(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (dynamic_cast<FormPeer*>(widget) || (widget->isWindow() && qobject_cast<QDialog*>(widget)))
        return new WindowAccessible(widget);
    if (const Report* report = ReportOf(widget); report && report->kind == Report::PushButton)
        return new PushButtonAccessible(widget);
    if (dynamic_cast<EditWidget*>(widget))
        return new LineFieldAccessible(widget);
    if (dynamic_cast<RichEditWidget*>(widget))
        return new RichFieldAccessible(widget);
    return nullptr;
}

void Report(QWidget* widget, Report what)
{
    InstallAccessibility();
    if (!Reports().contains(widget))
        QObject::connect(widget, &QObject::destroyed, [widget] { Reports().remove(widget); });
    Reports().insert(widget, std::move(what));
    // The toolkit builds an object's interface on its first accessibility
    // event and keeps it; one built before this call may be of another kind.
    if (QAccessibleInterface* built = QAccessible::queryAccessibleInterface(widget))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(built));
}

} // namespace

void InstallAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(LayerFactory);
        return true;
    }();
    (void)installed;
}

void ReportAsPushButton(Control& control, std::function<void()> press)
{
    Report(control.Peer().Widget(), {Report::PushButton, std::move(press), nullptr});
}

void ReportAsPushButton(Edit& proxy)
{
    Report(proxy.Peer().Widget(), {Report::PushButton, [&proxy] { proxy.KeyPressed(KeyEnter); }, nullptr});
}

void ReportAsPushButton(Edit& proxy, const Control& picture)
{
    ReportAsPushButton(proxy);
    Reports()[proxy.Peer().Widget()].place = picture.Peer().Widget();
    Report(picture.Peer().Widget(), {Report::LeftOut, {}, nullptr});
}

void ReportAsNumber(Edit& edit)
{
    Report(edit.Peer().Widget(), {Report::Number, {}, nullptr});
}

void LeaveOutOfTree(Control& control)
{
    Report(control.Peer().Widget(), {Report::LeftOut, {}, nullptr});
}
