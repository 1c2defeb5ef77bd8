#include "platform/Picture.h"

#include "platform/Accessibility.h"
#include "platform/ErrorHandler.h"
#include "platform/Form.h"
#include "platform/qt/ControlPeer.h"
#include "platform/qt/Click.h"
#include "platform/qt/PictureFile.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>

namespace {

class PictureWidget : public QLabel {
public:
    std::function<void()> Clicked;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        click_.Pressed(*event);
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
        if (click_.Released(*event, *this) && Clicked)
            Clicked();
    }

private:
    ClickTracker click_;
};

PictureWidget* pictureOf(const Control& control)
{
    return WidgetOf<PictureWidget>(control);
}

// On a high-density screen the @2x variant beside the picture, a PNG; it is
// looked for only there, so that a 1x screen decodes nothing.
QPixmap loadPixmap(const QString& path, qreal deviceRatio)
{
    if (deviceRatio > 1.0) {
        const QFileInfo info(path);
        const QString dense = info.path() + u'/' + info.completeBaseName() + QStringLiteral("@2x.png");
        QPixmap pixmap;
        if (pixmap.load(dense)) {
            pixmap.setDevicePixelRatio(2.0);
            return pixmap;
        }
    }
    return QPixmap::fromImage(ReadPicture(path));
}

} // namespace

Picture::Picture(Form& owner, std::string name, Control* parent)
    : Control(owner, std::move(name), std::make_unique<ControlPeer>(new PictureWidget), false, parent)
{
    PictureWidget* picture = pictureOf(*this);
    picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    picture->Clicked = FromWidget([this] { Guarded(OnClick); });
    ReportAsPushButton(*this, picture->Clicked);
}

Picture::~Picture() = default;

void Picture::SetImage(const std::string& resourcePath)
{
    PictureWidget* picture = pictureOf(*this);
    const QString path = QString::fromStdString(resourcePath);
    const QPixmap pixmap = loadPixmap(path, picture->devicePixelRatioF());
    if (pixmap.isNull())
        qWarning("Picture %s: cannot load %s", Name().c_str(), resourcePath.c_str());
    picture->setPixmap(pixmap);
}
