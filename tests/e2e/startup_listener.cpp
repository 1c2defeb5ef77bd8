// Listens on the root window of $DISPLAY for the start-up notification
// messages of freedesktop.org (_NET_STARTUP_INFO_BEGIN, then _NET_STARTUP_INFO
// pieces of 20 bytes up to a null byte) and prints each complete message as
// one line: the sender's window, a blank, the message. The first line is
// "ready", once it listens.

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace {

xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, false, std::strlen(name), name), nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return found;
}

} // namespace

int main()
{
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t begin = Atom(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = Atom(connection, "_NET_STARTUP_INFO");
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    std::printf("ready\n");
    std::fflush(stdout);

    std::map<xcb_window_t, std::string> partial;  // per sender
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE && message->format == 8
            && (message->type == begin || message->type == more)) {
            std::string& text = partial[message->window];
            if (message->type == begin)
                text.clear();
            for (uint8_t byte : message->data.data8) {
                if (byte == 0) {
                    std::printf("%u %s\n", unsigned(message->window), text.c_str());
                    std::fflush(stdout);
                    partial.erase(message->window);
                    break;
                }
                text += char(byte);
            }
        }
        std::free(event);
    }
    return 0;
}
