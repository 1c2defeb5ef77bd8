/*
 * Shows one of the program's pictures in a QLabel and passes clicks on it to OnClick. The
 * constructor connects the widget's callback to the handler and gives the same callback to
 * ReportAsPushButton, so both ways lead to one handler.
 */
#include "platform/Picture.h"

#include "platform/Accessibility.h"
#include "platform/ErrorHandler.h"
#include "platform/Form.h"
#include "platform/qt/Click.h"
#include "platform/qt/ControlPeer.h"
#include "platform/qt/PictureFile.h"

#include <QLabel>
#include <QPixmap>

namespace {

class PictureWidget : public QLabel {
public:
    std::function<void()> clicked;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        click_.Pressed(*event);
        // An accepted mouse event stops here; an ignored one would go on to the parent widget.
        event->accept();
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        click_.DoubleClicked();
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        event->accept();
        if (click_.Released(*event, *this) && clicked)
            clicked();
    }

private:
    ClickTracker click_;
};

PictureWidget* PictureOf(const Control& control)
{
    return WidgetOf<PictureWidget>(control);
}

} // namespace

Picture::Picture(Form& owner, std::string name, Control* parent)
    : Control(owner, std::move(name), std::make_unique<ControlPeer>(new PictureWidget), false, parent)
{
    PictureWidget* picture = PictureOf(*this);
    picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    picture->clicked = FromPeer([this] { Guarded(OnClick); });
    ReportAsPushButton(*this, picture->clicked);
}

Picture::~Picture() = default;

void Picture::SetImage(const PixelPicture& image)
{
    PictureWidget* picture = PictureOf(*this);
    // The variant is chosen by the pixel ratio at the time of this call.
    const QPixmap pixmap = LoadPicture(image, picture->devicePixelRatioF());
    if (pixmap.isNull())
        qWarning("Picture %s: cannot load its picture", Name().c_str());
    // A null pixmap is set as well, which empties the label instead of leaving the previous
    // picture there.
    picture->setPixmap(pixmap);
}
