#include "platform/LineShape.h"

#include "platform/Accessibility.h"
#include "platform/Form.h"
#include "platform/qt/Colours.h"
#include "platform/qt/ControlPeer.h"

#include <QPainter>
#include <QWidget>

namespace {

// The line fills its whole (one pixel high) rectangle with the pen colour.
class LineWidget : public QWidget {
public:
    LineWidget() { setAttribute(Qt::WA_TransparentForMouseEvents); }
    void SetPen(const QColor& pen)
    {
        pen_ = pen;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), pen_);
    }

private:
    QColor pen_ = Qt::black;
};

} // namespace

LineShape::LineShape(Form& owner, std::string name, Control* parent)
    : Control(owner, std::move(name), std::make_unique<ControlPeer>(new LineWidget), false, parent)
{
    // Decoration: what it shows (the focus) a screen reader learns otherwise.
    LeaveOutOfTree(*this);
}

LineShape::~LineShape() = default;

void LineShape::SetPenColour(TColour colour)
{
    WidgetOf<LineWidget>(*this)->SetPen(ToQColor(colour));
}
