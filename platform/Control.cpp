#include "platform/Control.h"

#include "platform/qt/Fonts.h"
#include "platform/qt/FormWidget.h"

#include <QWidget>

namespace {

QColor toQColor(TColour colour)
{
    return QColor(RedOf(colour), GreenOf(colour), BlueOf(colour));
}

Qt::CursorShape toShape(Cursor cursor)
{
    switch (cursor) {
    case Cursor::Help:
        return Qt::WhatsThisCursor;
    case Cursor::Arrow:
        break;
    }
    return Qt::ArrowCursor;
}

} // namespace

Control::Control(ControlHost& owner, std::string name, QWidget* widget, bool takesFocus, Control* parent)
    : owner_(owner), name_(std::move(name)), widget_(widget), takesFocus_(takesFocus)
{
    widget->setParent(parent && parent->Widget() ? parent->Widget() : owner.HostWidget());
    widget->setObjectName(QString::fromStdString(name_));
    // Qt never moves the focus by itself: the form does (Tab is its own).
    widget->setFocusPolicy(takesFocus ? Qt::ClickFocus : Qt::NoFocus);
    widget->setVisible(true);
    QObject::connect(widget, &QObject::destroyed, [this] { widget_ = nullptr; });
    static_cast<FormWidget*>(owner.HostWidget())->Watch(widget);
    owner.Attach(this);
}

Control::~Control()
{
    goingAway_ = true;
    OnEnter = nullptr;
    OnExit = nullptr;
    if (attached_)
        owner_.Detach(this);
    delete widget_;
}

void Control::SetBounds(int left, int top, int width, int height)
{
    widget_->setGeometry(left, top, width, height);
    FontChanged();
}

Bounds Control::GetBounds() const
{
    const QRect r = widget_->geometry();
    return {r.x(), r.y(), r.width(), r.height()};
}

int Control::Top() const
{
    return widget_->y();
}

void Control::SetTop(int top)
{
    widget_->move(widget_->x(), top);
}

void Control::SetVisible(bool visible)
{
    widget_->setVisible(visible);
}

bool Control::Visible() const
{
    return !widget_->isHidden();
}

void Control::SetColour(TColour background)
{
    QPalette palette = widget_->palette();
    palette.setColor(QPalette::Window, toQColor(background));
    palette.setColor(QPalette::Base, toQColor(background));
    widget_->setPalette(palette);
    widget_->setAutoFillBackground(FillsBackground());
}

void Control::SetFont(const FontSpec& font)
{
    widget_->setFont(ToQFont(font));
    FontChanged();
}

void Control::SetFontColour(TColour colour)
{
    QPalette palette = widget_->palette();
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, toQColor(colour));
    widget_->setPalette(palette);
}

void Control::SetCursor(Cursor cursor)
{
    widget_->setCursor(toShape(cursor));
}

void Control::SetAccessibleName(const std::string& name)
{
    widget_->setAccessibleName(QString::fromStdString(name));
}

bool Control::Focused() const
{
    return attached_ && owner_.FocusedControl() == this;
}

void Control::SetFocus()
{
    if (attached_)
        owner_.FocusOn(this);
}
