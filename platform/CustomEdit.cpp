/*
 * Routes typed bytes and change notifications from the control's peer into OnKeyPress and
 * OnChange, keeping errors from either inside Guarded.
 */
#include "platform/CustomEdit.h"

#include "platform/ErrorHandler.h"
#include "platform/Form.h"

CustomEdit::CustomEdit(Form& owner, std::string name, std::unique_ptr<ControlPeer>&& peer, Control* parent)
    : Control(owner, std::move(name), std::move(peer), true, parent)
{
}

unsigned char CustomEdit::KeyPressed(unsigned char typed)
{
    char key = static_cast<char>(typed);
    bool failed = true;
    Guarded([&] {
        if (OnKeyPress)
            OnKeyPress(key);
        // Reached only when the handler returned normally; Guarded swallows an error, so this flag
        // alone makes KeyPressed return 0.
        failed = false;
    });
    return failed ? 0 : static_cast<unsigned char>(key);
}

void CustomEdit::BindTyping(std::function<unsigned char(unsigned char)>& keyPress, std::function<void()>& changed)
{
    keyPress = FromPeer([this](unsigned char byte) { return KeyPressed(byte); });
    changed = FromPeer([this] { Guarded(OnChange); });
}
