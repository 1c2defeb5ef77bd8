#include "platform/Panel.h"

#include "platform/Form.h"
#include "platform/qt/ControlPeer.h"

#include <QWidget>

Panel::Panel(Form& owner, std::string name, Control* parent)
    : Control(owner, std::move(name), std::make_unique<ControlPeer>(new QWidget), false, parent)
{
    // Qt clips child widgets to their parent: labels that stand partly or
    // wholly outside the panel show only the part inside it.
    Peer().Widget()->setAutoFillBackground(true);
}

Panel::~Panel() = default;
