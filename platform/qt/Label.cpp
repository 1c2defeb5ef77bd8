/*
 * Shows a caption in a QLabel and turns mouse clicks on it into the control's OnClick. The
 * control's methods reach the widget through LabelOf; the widget answers through two callbacks
 * that the constructor fills in. Painting and FitToText both ask BitmapText whether the font is
 * synthetic, so that the text drawn and the width fitted to it agree.
 */
#include "platform/Label.h"

#include "platform/Accessibility.h"
#include "platform/ErrorHandler.h"
#include "platform/Form.h"
#include "platform/qt/Charset.h"
#include "platform/qt/Click.h"
#include "platform/qt/ControlPeer.h"
#include "platform/qt/Fonts.h"

#include <QLabel>
#include <QPainter>

namespace {

class LabelWidget : public QLabel {
public:
    std::function<void()> clicked;
    std::function<void()> fontChanged;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        const BitmapText text(font());
        if (!text.Synthetic()) {
            QLabel::paintEvent(event);
            return;
        }
        QPainter painter(this);
        text.Draw(painter, contentsRect(), alignment(), palette().color(foregroundRole()), this->text());
    }
    void changeEvent(QEvent* event) override
    {
        QLabel::changeEvent(event);
        // The callback is empty until the constructor has set it, and calling an empty
        // std::function throws.
        if (event->type() == QEvent::FontChange && fontChanged)
            fontChanged();
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        click_.Pressed(*event);
        QLabel::mousePressEvent(event);
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        // Not the toolkit's default, which takes it for another press.
        click_.DoubleClicked();
        event->ignore();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const bool click = click_.Released(*event, *this);
        QLabel::mouseReleaseEvent(event);
        // The handler runs last, once the tracker and QLabel are done with the release.
        if (click && clicked)
            clicked();
    }

private:
    ClickTracker click_;
};

LabelWidget* LabelOf(const Control& control)
{
    return WidgetOf<LabelWidget>(control);
}

} // namespace

Label::Label(Form& owner, std::string name, Control* parent)
    : Control(owner, std::move(name), std::make_unique<ControlPeer>(new LabelWidget), false, parent)
{
    LabelWidget* label = LabelOf(*this);
    // Left to itself QLabel guesses the format, and would show a caption that holds tags as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setAutoFillBackground(true);
    label->clicked = FromPeer([this] { Guarded(OnClick); });
    label->fontChanged = FromPeer([this] { FontChanged(); });
}

Label::~Label() = default;

void Label::ShowCaption(const std::string& shown)
{
    LabelOf(*this)->setText(TextOfBytes(shown));
}

void Label::ShowBackground(bool fills)
{
    LabelOf(*this)->setAutoFillBackground(fills);
}

void Label::SetAlignment(Alignment alignment)
{
    const Qt::Alignment across = alignment == Alignment::Centre ? Qt::AlignHCenter : Qt::AlignLeft;
    LabelOf(*this)->setAlignment(across | Qt::AlignTop);
}

void Label::ReportAsPushButton()
{
    ::ReportAsPushButton(*this, LabelOf(*this)->clicked);
}

void Label::FitToText()
{
    LabelWidget* label = LabelOf(*this);
    const QSize size = label->fontMetrics().size(Qt::TextSingleLine, label->text());
    const BitmapText text(label->font());
    // The width comes from whatever will paint the text. The height is never below the font's own,
    // whatever the caption holds.
    label->resize(text.Synthetic() ? text.Width(label->text()) : size.width(),
                  std::max(size.height(), label->fontMetrics().height()));
}
