#include "platform/Form.h"

#include "platform/ErrorHandler.h"
#include "platform/qt/Fonts.h"
#include "platform/qt/FormWidget.h"
#include "platform/qt/StartupNotification.h"
#include "platform/qt/WindowOrder.h"
#include "platform/text/Charset.h"

#include <QApplication>
#include <QEventLoop>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>

Form* Form::mainForm_ = nullptr;

namespace {

constexpr int CancelResult = 2;

} // namespace

// What the form's window reports, passed on to the form.
class FormWindowEvents final : public FormEvents {
public:
    explicit FormWindowEvents(Form& form) : form_(form) {}
    bool HoldsInput() const override { return form_.holdsInput(); }
    void FocusNext(bool backwards) override { form_.focusNext(backwards); }
    void FocusOn(const QObject* widget, bool byMouse) override
    {
        // Focus that arrives while a move runs its steps is that move's doing
        // or a box's (a box that closes gives the focus back to the control
        // being left); the move puts it on its target when it ends.
        if (form_.moving_)
            return;
        if (Control* control = form_.controlOf(widget); control && control->TakesFocus())
            form_.moveFocus(control, byMouse);
    }
    void FollowFocus() override { form_.followFocus(); }
    void CloseRequested() override
    {
        if (!form_.takenApart_)
            form_.Close();
    }
    void Hidden() override { form_.notify(form_.OnHide); }
    void FramePainted() override { form_.framePainted(); }

private:
    Form& form_;
};

Form::Form(std::string name)
    : name_(std::move(name)), widget_(std::make_unique<FormWidget>(std::make_unique<FormWindowEvents>(*this)))
{
    widget_->setObjectName(QString::fromStdString(name_));
    SetBorder(FormBorder::Single);
}

Form::~Form()
{
    takenApart_ = true;
    for (Control* control : controls_)
        control->attached_ = false;
    controls_.clear();
    tabOrder_.clear();
    active_ = pending_ = nullptr;
    if (mainForm_ == this)
        mainForm_ = nullptr;
    if (modalLoop_)
        modalLoop_->quit();
    // The window goes while the form can still answer its events.
    widget_.reset();
}

void Form::SetCaption(const std::string& caption)
{
    widget_->setWindowTitle(TextOfBytes(caption));
}

std::string Form::Caption() const
{
    return BytesOfText(widget_->windowTitle());
}

void Form::SetClientSize(int width, int height)
{
    widget_->setFixedSize(width, height);
}

void Form::SetBorder(FormBorder border)
{
    Qt::WindowFlags flags = Qt::Window;
    if (border == FormBorder::None)
        flags |= Qt::FramelessWindowHint;
    else
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
    const bool visible = widget_->isVisible();
    widget_->setWindowFlags(flags);
    if (visible)
        widget_->show();
}

void Form::SetColour(TColour background)
{
    QPalette palette = widget_->palette();
    palette.setColor(QPalette::Window, QColor(RedOf(background), GreenOf(background), BlueOf(background)));
    widget_->setPalette(palette);
    widget_->setAutoFillBackground(true);
}

void Form::SetDefaultFont(const FontSpec& font)
{
    widget_->setFont(ToQFont(font));
}

void Form::SetAccessibleName(const std::string& name)
{
    widget_->setAccessibleName(QString::fromStdString(name));
}

void Form::SetTabOrder(std::vector<Control*> order)
{
    tabOrder_ = std::move(order);
}

void Form::FocusControl(Control* control)
{
    moveFocus(control, false);
}

void Form::moveFocus(Control* control, bool byMouse)
{
    if (takenApart_ || !control || &control->Owner() != this || !control->TakesFocus())
        return;
    if (moving_) {
        // An exit notification moved the focus elsewhere: go there instead.
        pending_ = control;
        return;
    }
    if (control == active_) {
        followFocus();
        return;
    }
    Control* left = active_;
    moving_ = true;
    pending_ = control;
    if (left)
        Guarded(left->OnExit);
    moving_ = false;
    active_ = pending_;
    pending_ = nullptr;
    if (!active_)
        return;
    active_->Entering(byMouse);
    followFocus();
    Guarded(active_->OnEnter);
}

void Form::focusNext(bool backwards)
{
    const std::vector<Control*>& order = walkOrder();
    const int count = int(order.size());
    if (count == 0)
        return;
    const auto at = std::find(order.begin(), order.end(), active_);
    int index = at == order.end() ? (backwards ? count : -1) : int(at - order.begin());
    for (int step = 0; step < count; ++step) {
        index = (index + (backwards ? count - 1 : 1)) % count;
        if (canFocus(order[std::size_t(index)])) {
            FocusControl(order[std::size_t(index)]);
            return;
        }
    }
}

const std::vector<Control*>& Form::walkOrder() const
{
    if (!tabOrder_.empty())
        return tabOrder_;
    walk_.clear();
    std::copy_if(controls_.begin(), controls_.end(), std::back_inserter(walk_),
                 [](const Control* c) { return c->TakesFocus(); });
    return walk_;
}

bool Form::canFocus(const Control* control) const
{
    const QWidget* w = control->Widget();
    return control->TakesFocus() && w && w->isEnabled() && w->isVisibleTo(widget_.get());
}

void Form::followFocus()
{
    if (takenApart_)
        return;
    if (!active_) {
        for (Control* control : walkOrder()) {
            if (canFocus(control)) {
                FocusControl(control);
                return;
            }
        }
        return;
    }
    if (QWidget* w = active_->Widget())
        w->setFocus(Qt::OtherFocusReason);
}

void Form::Attach(Control* control)
{
    controls_.push_back(control);
}

void Form::Detach(Control* control)
{
    takenApart_ = true;
    std::erase(controls_, control);
    std::erase(tabOrder_, control);
    if (active_ == control)
        active_ = nullptr;
    if (pending_ == control)
        pending_ = nullptr;
}

Control* Form::controlOf(const QObject* object) const
{
    for (auto* w = qobject_cast<const QWidget*>(object); w && w != widget_.get(); w = w->parentWidget()) {
        for (Control* control : controls_) {
            if (control->Widget() == w)
                return control;
        }
    }
    return nullptr;
}

void Form::Show()
{
    if (!shownOnce_) {
        shownOnce_ = true;
        // The frame is centred, as far as the platform knows it before the
        // window is mapped.
        widget_->winId();
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            widget_->move(CentredIn(screen->geometry(), widget_->frameGeometry().size()));
    }
    const bool wasVisible = widget_->isVisible();
    widget_->show();
    if (wasVisible)
        widget_->raise();
    widget_->activateWindow();
    if (!wasVisible)
        notify(OnShow);
    followFocus();
}

void Form::AfterFirstFrame(NotifyEvent action)
{
    if (frameOnScreen_) {
        Guarded(action);
        return;
    }
    afterFirstFrame_.push_back(std::move(action));
}

void Form::framePainted()
{
    if (frameOnScreen_ || frameQueued_)
        return;
    frameQueued_ = true;
    // The paint has been flushed to the window system by the time the event
    // loop comes back; the round trip then makes sure that the display
    // server has the frame, before anything the actions show. (The widget
    // as the context: a form gone by then runs nothing.)
    QTimer::singleShot(0, widget_.get(), [this] {
        QGuiApplication::sync();
        firstFrameOnScreen();
    });
}

void Form::firstFrameOnScreen()
{
    frameOnScreen_ = true;
    std::vector<NotifyEvent> actions;
    actions.swap(afterFirstFrame_);
    for (NotifyEvent& action : actions)
        notify(action);
}

bool Form::Visible() const
{
    return widget_->isVisible();
}

int Form::ShowModal()
{
    modalResult_ = 0;
    QWidget* before = LastShownVisible();
    if (before && before != widget_.get()) {
        // Window managers keep a dialog above the window it is transient for
        // (the toolkit writes WM_TRANSIENT_FOR for dialogs only).
        if (widget_->windowType() != Qt::Dialog)
            widget_->setWindowFlags((widget_->windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
        widget_->winId();
        widget_->windowHandle()->setTransientParent(before->windowHandle());
    }
    widget_->setWindowModality(Qt::ApplicationModal);
    Show();
    if (modalResult_ == 0 && widget_->isVisible()) {
        QEventLoop loop;
        modalLoop_ = &loop;
        loop.exec(QEventLoop::DialogExec);
        modalLoop_ = nullptr;
    }
    widget_->hide();
    widget_->setWindowModality(Qt::NonModal);
    if (before && before != widget_.get() && before->isVisible())
        before->activateWindow();
    return modalResult_;
}

void Form::SetModalResult(int result)
{
    modalResult_ = result;
    if (result != 0 && modalLoop_)
        modalLoop_->quit();
}

void Form::notify(const NotifyEvent& event)
{
    if (!takenApart_)
        Guarded(event);
}

void Form::Close()
{
    // A form whose controls are going can no longer ask whether it may
    // close, and must not close without asking.
    if (takenApart_)
        return;
    bool canClose = true;
    if (OnCloseQuery) {
        bool failed = true;
        Guarded([&] {
            OnCloseQuery(canClose);
            failed = false;
        });
        if (failed)
            return;
    }
    if (!canClose)
        return;
    if (modalLoop_) {
        SetModalResult(modalResult_ != 0 ? modalResult_ : CancelResult);
        return;
    }
    widget_->hide();
    if (mainForm_ == this)
        QCoreApplication::exit(0);
}

namespace {

// Activates a window for the desktop's activation with this token (Wayland
// reads it from the environment, X11 gets it as the start-up id).
void activate(QWidget& window, const std::string& activationToken)
{
    if (!activationToken.empty())
        qputenv("XDG_ACTIVATION_TOKEN", QByteArray::fromStdString(activationToken));
    window.activateWindow();
    ActivateForStartup(window, activationToken);
}

} // namespace

void Form::BringToFront(const std::string& activationToken)
{
    // Before its first show the window stays hidden: it must not show early.
    if (shownOnce_) {
        if (widget_->isMinimized())
            widget_->setWindowState((widget_->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        widget_->show();
        widget_->raise();
    }
    if (!BringModalBoxToFront(activationToken) && shownOnce_)
        activate(*widget_, activationToken);
}

bool Form::BringModalBoxToFront(const std::string& activationToken)
{
    QWidget* box = QApplication::activeModalWidget();
    if (!box || !box->isVisible())
        return false;
    box->raise();
    activate(*box, activationToken);
    return true;
}

QWidget* Form::Widget() const
{
    return widget_.get();
}
