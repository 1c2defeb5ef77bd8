#pragma once
// Where the layer's windows go: a window centred in an area, and the forms
// in the order they were shown, which tells a message box (and a modal
// form) the window it belongs over.

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Where a window of the given size sits centred in an area: half the room
// left over on each side, by integer division (an odd pixel goes below and
// to the right), as the forms were placed where they were drawn.
QPoint CentredIn(const QRect& area, const QSize& size);

// Where to move a window that has not been shown yet so that the whole
// window, with its frame, is centred in area: on X11 the frame that the
// window manager will put around it, as it reports it when asked
// (_NET_REQUEST_FRAME_EXTENTS); elsewhere, or where no window manager
// answers, the frame that the toolkit knows of.
QPoint FramedCentreIn(const QRect& area, QWidget& window);

// A form's window has been shown: it is now the last one.
void NoteShown(QWidget* window);
// A form's window goes.
void ForgetShown(QWidget* window);
// The form shown last that is still visible, or null.
QWidget* LastShownVisible();
