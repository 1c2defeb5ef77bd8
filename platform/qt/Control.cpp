// The Qt side of every control: its widget, place, look and focus.
#include "platform/Control.h"

#include "platform/qt/Colours.h"
#include "platform/qt/ControlPeer.h"
#include "platform/qt/Fonts.h"
#include "platform/qt/FormPeer.h"

namespace {

Qt::CursorShape ToShape(Cursor cursor)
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

// Hangs the peer's widget under the parent control's widget, or under the form's window when there
// is no parent or its widget has gone.
Control::Control(ControlHost& owner, std::string name, std::unique_ptr<ControlPeer>&& peer, bool takesFocus,
                 Control* parent)
    : owner_(owner), name_(std::move(name)), peer_(peer.release()), takesFocus_(takesFocus)
{
    QWidget* widget = peer_->Widget();
    widget->setParent(parent && parent->peer_->Widget() ? parent->peer_->Widget() : &owner.HostPeer());
    widget->setObjectName(QString::fromStdString(name_));
    // Qt never moves the focus by itself: the form does (Tab is its own).
    widget->setFocusPolicy(takesFocus ? Qt::ClickFocus : Qt::NoFocus);
    // A child given to a window that is already showing stays hidden until it is shown explicitly.
    widget->setVisible(true);
    owner.HostPeer().Watch(widget);
    owner.Attach(this);
}

void Control::PeerDeleter::operator()(ControlPeer* peer) const
{
    delete peer;
}

// The widget goes with its peer.
void Control::LeaveToolkit() {}

void Control::SetBounds(int left, int top, int width, int height)
{
    peer_->Widget()->setGeometry(left, top, width, height);
    FontChanged();
}

Bounds Control::GetBounds() const
{
    const QRect r = peer_->Widget()->geometry();
    return {r.x(), r.y(), r.width(), r.height()};
}

int Control::Top() const
{
    return peer_->Widget()->y();
}

void Control::SetTop(int top)
{
    peer_->Widget()->move(peer_->Widget()->x(), top);
}

void Control::SetVisible(bool visible)
{
    peer_->Widget()->setVisible(visible);
}

// Tells the control's own setting, not whether it is on screen: true already for a shown control
// on a form still hidden.
bool Control::Visible() const
{
    return !peer_->Widget()->isHidden();
}

void Control::SetColour(TColour background)
{
    QPalette palette = peer_->Widget()->palette();
    palette.setColor(QPalette::Window, ToQColor(background));
    // Text entry fields take their background from Base, plain widgets from Window.
    palette.setColor(QPalette::Base, ToQColor(background));
    peer_->Widget()->setPalette(palette);
    peer_->Widget()->setAutoFillBackground(FillsBackground());
}

void Control::SetFont(const FontSpec& font)
{
    peer_->Widget()->setFont(ToQFont(font));
    FontChanged();
}

void Control::SetFontColour(TColour colour)
{
    // Starting from the present palette keeps the colours that SetColour chose; the three roles
    // cover the text of labels, entry fields and buttons.
    QPalette palette = peer_->Widget()->palette();
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, ToQColor(colour));
    peer_->Widget()->setPalette(palette);
}

void Control::SetCursor(Cursor cursor)
{
    peer_->Widget()->setCursor(ToShape(cursor));
}

void Control::SetAccessibleName(const std::string& name)
{
    peer_->Widget()->setAccessibleName(QString::fromStdString(name));
}

// isVisibleTo counts only hiding below the window, so a control qualifies before its form is
// shown, but not inside a hidden parent.
bool Control::CanTakeFocus() const
{
    const QWidget* w = peer_->Widget();
    return w && w->isEnabled() && w->isVisibleTo(w->window());
}

void Control::TakeToolkitFocus()
{
    // A Tab reason would make a Qt line edit select its whole text; with this one, selecting is
    // left to the control.
    if (QWidget* w = peer_->Widget())
        w->setFocus(Qt::OtherFocusReason);
}
