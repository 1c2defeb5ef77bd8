#include "platform/CustomEdit.h"

#include "platform/ErrorHandler.h"
#include "platform/Form.h"
#include "platform/qt/TypedKey.h"

CustomEdit::CustomEdit(Form& owner, std::string name, QWidget* widget, Control* parent)
    : Control(owner, std::move(name), widget, true, parent)
{
}

void CustomEdit::BindTyping(std::function<unsigned char(unsigned char)>& keyPress, std::function<void()>& changed)
{
    keyPress = FromWidget([this](unsigned char byte) { return AskKeyHandler(OnKeyPress, byte); });
    changed = FromWidget([this] { Guarded(OnChange); });
}
