// The Qt side of a form.
#include "platform/Form.h"

#include "platform/ErrorHandler.h"
#include "platform/qt/Charset.h"
#include "platform/qt/Colours.h"
#include "platform/qt/ControlPeer.h"
#include "platform/qt/Fonts.h"
#include "platform/qt/FormPeer.h"
#include "platform/qt/StartupNotification.h"
#include "platform/qt/WindowOrder.h"

#include <QApplication>
#include <QEventLoop>
#include <QScreen>
#include <QTimer>
#include <QWindow>

// What the form's window reports, passed on to the form.
class FormWindowEvents final : public FormEvents {
public:
    explicit FormWindowEvents(Form& form) : form_(form) {}
    bool HoldsInput() const override { return form_.HoldsInput(); }
    void FocusNext(bool backwards) override { form_.FocusNext(backwards); }
    void FocusOn(const QObject* widget, bool byMouse) override
    {
        // Focus that arrives while a move runs its steps is that move's doing
        // or a box's (a box that closes gives the focus back to the control
        // being left); the move puts it on its target when it ends.
        if (form_.moving_)
            return;
        if (Control* control = ControlOf(widget); control && control->TakesFocus())
            form_.MoveFocus(control, byMouse);
    }
    void FollowFocus() override { form_.FollowFocus(); }
    void CloseRequested() override
    {
        if (!form_.takenApart_)
            form_.Close();
    }
    void Hidden() override { form_.Notify(form_.OnHide); }
    void FramePainted() override { form_.FramePainted(); }

private:
    Control* ControlOf(const QObject* object) const;

    Form& form_;
};

// The control whose widget is, or holds, the given toolkit object.
Control* FormWindowEvents::ControlOf(const QObject* object) const
{
    for (auto* w = qobject_cast<const QWidget*>(object); w && w != form_.peer_.get(); w = w->parentWidget()) {
        for (Control* control : form_.controls_) {
            if (control->Peer().Widget() == w)
                return control;
        }
    }
    return nullptr;
}

Form::Form(std::string name)
    : name_(std::move(name)), peer_(std::make_unique<FormPeer>(std::make_unique<FormWindowEvents>(*this)))
{
    peer_->setObjectName(QString::fromStdString(name_));
    SetBorder(FormBorder::Single);
}

Form::~Form()
{
    TakeApart();
    // The window goes while the form can still answer its events.
    peer_.reset();
}

void Form::SetCaption(const std::string& caption)
{
    peer_->setWindowTitle(TextOfBytes(caption));
    // A title bar that the toolkit draws itself (on Wayland) is drawn with
    // the window's next frame: one pixel's frame brings the new title also
    // while another window (a box) has the input.
    if (QGuiApplication::platformName().startsWith(u"wayland") && peer_->isVisible())
        peer_->update(0, 0, 1, 1);
}

std::string Form::Caption() const
{
    return BytesOfText(peer_->windowTitle());
}

void Form::SetClientSize(int width, int height)
{
    peer_->SetOneSize(QSize(width, height));
}

void Form::SetBorder(FormBorder border)
{
    Qt::WindowFlags flags = Qt::Window;
    if (border == FormBorder::None)
        flags |= Qt::FramelessWindowHint;
    else
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
    const bool visible = peer_->isVisible();
    peer_->setWindowFlags(flags);
    if (visible)
        peer_->show();
}

void Form::SetColour(TColour background)
{
    QPalette palette = peer_->palette();
    palette.setColor(QPalette::Window, ToQColor(background));
    peer_->setPalette(palette);
    peer_->setAutoFillBackground(true);
}

void Form::SetDefaultFont(const FontSpec& font)
{
    peer_->setFont(ToQFont(font));
}

void Form::SetAccessibleName(const std::string& name)
{
    peer_->setAccessibleName(QString::fromStdString(name));
}

void Form::PlaceForFirstShow()
{
    // The whole window is centred, with the frame that the window manager
    // puts around it.
    peer_->winId();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        peer_->move(FramedCentreIn(screen->geometry(), *peer_));
}

void Form::ShowWindow(bool wasVisible)
{
    peer_->show();
    if (wasVisible)
        peer_->raise();
    peer_->activateWindow();
}

// The window paints from the event loop.
void Form::PaintShown() {}

void Form::FramePainted()
{
    if (frameOnScreen_ || frameQueued_)
        return;
    frameQueued_ = true;
    // The paint has been flushed to the window system by the time the event
    // loop comes back; the round trip then makes sure that the display
    // server has the frame, before anything the actions show. (The widget
    // as the context: a form gone by then runs nothing.)
    QTimer::singleShot(0, peer_.get(), [this] {
        QGuiApplication::sync();
        FirstFrameShown();
    });
}

bool Form::InModalLoop() const
{
    return peer_->modalLoop != nullptr;
}

void Form::EndModalLoop()
{
    if (peer_->modalLoop)
        peer_->modalLoop->quit();
}

void Form::HideOnClose()
{
    peer_->hide();
    if (mainForm_ == this)
        QCoreApplication::exit(0);
}

namespace {

// Activates a window for the desktop's activation with this token (Wayland
// reads it from the environment, X11 gets it as the start-up id).
void Activate(QWidget& window, const std::string& activationToken)
{
    if (!activationToken.empty())
        qputenv("XDG_ACTIVATION_TOKEN", QByteArray::fromStdString(activationToken));
    window.activateWindow();
    ActivateForStartup(window, activationToken);
}

} // namespace

bool Form::Visible() const
{
    return peer_->isVisible();
}

void Form::BeginModal()
{
    QWidget* before = LastShownVisible();
    peer_->modalOwner = before;
    if (before && before != peer_.get()) {
        // Window managers keep a dialog above the window it is transient for
        // (the toolkit writes WM_TRANSIENT_FOR for dialogs only).
        if (peer_->windowType() != Qt::Dialog)
            peer_->setWindowFlags((peer_->windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
        peer_->winId();
        peer_->windowHandle()->setTransientParent(before->windowHandle());
    }
    peer_->setWindowModality(Qt::ApplicationModal);
}

void Form::RunModal(const NotifyEvent& shown, const std::function<bool()>& ended)
{
    shown();
    if (!ended()) {
        QEventLoop loop;
        peer_->modalLoop = &loop;
        loop.exec(QEventLoop::DialogExec);
        peer_->modalLoop = nullptr;
    }
}

void Form::EndModal()
{
    peer_->hide();
    peer_->setWindowModality(Qt::NonModal);
    QWidget* before = peer_->modalOwner.data();
    peer_->modalOwner = nullptr;
    if (before && before != peer_.get() && before->isVisible())
        before->activateWindow();
}

void Form::RestoreWindow()
{
    if (peer_->isMinimized())
        peer_->setWindowState((peer_->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    peer_->show();
    peer_->raise();
}

void Form::ActivateWindow(const std::string& activationToken)
{
    Activate(*peer_, activationToken);
}

bool Form::BringModalBoxToFront(const std::string& activationToken)
{
    QWidget* box = QApplication::activeModalWidget();
    if (!box || !box->isVisible())
        return false;
    box->raise();
    Activate(*box, activationToken);
    return true;
}
