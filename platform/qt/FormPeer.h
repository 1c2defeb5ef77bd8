#pragma once
// The top-level window behind a Form (the form's peer). It hands every focus move, the Tab
// keys, clicks on controls and the title bar's close button to its form,
// through FormEvents, so that it knows nothing of forms and controls.

#include <QPointer>
#include <QWidget>

#include <memory>

class QEventLoop;
class OneSizeKeeper;

// What the window tells the form behind it.
class FormEvents {
public:
    virtual ~FormEvents() = default;
    // While true, the window drops every key and mouse event.
    virtual bool HoldsInput() const = 0;
    // Tab (forwards) or Shift+Tab (backwards).
    virtual void FocusNext(bool backwards) = 0;
    // A click on a widget of a control, or focus that arrived there for any
    // reason (the form's own moves among them): the control there takes the
    // form's focus, unless it has it already.
    virtual void FocusOn(const QObject* widget, bool byMouse) = 0;
    // The form's focus again, as the window is activated without one.
    virtual void FollowFocus() = 0;
    // The title bar's close button or the system menu.
    virtual void CloseRequested() = 0;
    // The program hid the window.
    virtual void Hidden() = 0;
    // The window painted a frame.
    virtual void FramePainted() = 0;
};

class FormPeer : public QWidget {
public:
    explicit FormPeer(std::unique_ptr<FormEvents> events);
    ~FormPeer() override;

    // Watches a control's widget (and the widgets inside it) for the Tab
    // keys, mouse presses and focus gained from the toolkit.
    void Watch(QWidget* controlWidget);
    // Moves the form's focus to the control of this widget, as a click on
    // it would, without placing the caret.
    void FocusOn(const QObject* controlWidget);

    // The window's one size (its client area; see OneSize.h).
    void SetOneSize(QSize size);

    // The nested event loop of the form shown modally, while it runs.
    QEventLoop* modalLoop = nullptr;
    // The window it is modal over, while it runs.
    QPointer<QWidget> modalOwner;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    std::unique_ptr<FormEvents> form_;
    OneSizeKeeper* oneSize_;  // a child
};
