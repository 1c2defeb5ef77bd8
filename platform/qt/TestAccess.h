#pragma once
// For tests only: the widget behind a control or a form, so that a test can
// send it the toolkit's input and read what it shows. The program itself
// never reaches through to the toolkit.

#include "platform/Control.h"
#include "platform/Form.h"
#include "platform/qt/ControlPeer.h"
#include "platform/qt/FormPeer.h"

inline QWidget* WidgetOf(const Control& control)
{
    return control.Peer().Widget();
}

inline QWidget* WidgetOf(const Form& form)
{
    return &form.Peer();
}
