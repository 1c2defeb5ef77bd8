#pragma once
// The click of the widgets that take one (labels and pictures): the left
// button pressed on the widget and released over it. The second press of a
// double click is the double click itself, not the start of another click:
// a double click is one click.

#include <QMouseEvent>
#include <QWidget>

class ClickTracker {
public:
    void Pressed(const QMouseEvent& event) { pressed_ = event.button() == Qt::LeftButton; }
    void DoubleClicked() { pressed_ = false; }
    // True when this release ends a click on widget.
    bool Released(const QMouseEvent& event, const QWidget& widget)
    {
        const bool click = pressed_ && event.button() == Qt::LeftButton
            && widget.rect().contains(event.position().toPoint());
        pressed_ = false;
        return click;
    }

private:
    bool pressed_ = false;
};
