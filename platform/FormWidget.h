#pragma once
// The top-level window behind a Form. It hands every focus move, the Tab
// keys, clicks on controls and the title bar's close button to its form.

#include <QWidget>

class Form;

// Where a window of the given size sits centred in an area, rounded to the
// nearest pixel (QRect::center() would round down, one pixel up and left).
QPoint CentredIn(const QRect& area, const QSize& size);

class FormWidget : public QWidget {
public:
    explicit FormWidget(Form& form);
    ~FormWidget() override;

    Form& OwnerForm() const { return form_; }
    // Watches a control's widget (and the widgets inside it) for the Tab
    // keys, mouse presses and focus gained from the toolkit.
    void Watch(QWidget* controlWidget);

    // The form shown last that is still visible, or null.
    static QWidget* LastShownVisible();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    Form& form_;
};
