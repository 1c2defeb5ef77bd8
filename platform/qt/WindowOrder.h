#pragma once
// Where the layer's windows go: a window centred in an area, and the forms
// in the order they were shown, which tells a message box (and a modal
// form) the window it belongs over.

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Where a window of the given size sits centred in an area, rounded to the
// nearest pixel (QRect::center() would round down, one pixel up and left).
QPoint CentredIn(const QRect& area, const QSize& size);

// A form's window has been shown: it is now the last one.
void NoteShown(QWidget* window);
// A form's window goes.
void ForgetShown(QWidget* window);
// The form shown last that is still visible, or null.
QWidget* LastShownVisible();
