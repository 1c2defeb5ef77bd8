#include "platform/qt/StartupNotification.h"

#include "platform/qt/X11.h"

#include <QWindow>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// A value of a start-up message: quoted when it holds a blank, a quote or a
// backslash, those two escaped.
std::string Quoted(const std::string& value)
{
    if (value.find_first_of(" \"\\") == std::string::npos)
        return value;
    std::string out = "\"";
    for (char c : value) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}

// The time stamp that a launcher puts at the end of the id ("..._TIME1234").
xcb_timestamp_t TimestampOf(const std::string& startupId)
{
    const std::size_t at = startupId.rfind("_TIME");
    if (at == std::string::npos)
        return XCB_CURRENT_TIME;
    char* end = nullptr;
    const unsigned long long time = std::strtoull(startupId.c_str() + at + 5, &end, 10);
    return end && *end == '\0' ? xcb_timestamp_t(time) : XCB_CURRENT_TIME;
}

// A message goes to the root window in pieces of 20 bytes, the first of type
// _NET_STARTUP_INFO_BEGIN, the rest _NET_STARTUP_INFO, the last one holding
// the terminating null byte; the window field names a window of the sender.
void SendStartupMessage(xcb_connection_t* connection, xcb_window_t sender, const std::string& message)
{
    const xcb_window_t root = X11RootOf(connection, sender);
    const xcb_atom_t begin = X11Atom(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = X11Atom(connection, "_NET_STARTUP_INFO");
    if (root == XCB_WINDOW_NONE || begin == XCB_ATOM_NONE || more == XCB_ATOM_NONE)
        return;
    const std::size_t length = message.size() + 1;  // with the null byte
    for (std::size_t sent = 0; sent < length; sent += 20) {
        xcb_client_message_event_t event {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = sender;
        event.type = sent == 0 ? begin : more;
        std::memcpy(event.data.data8, message.c_str() + sent, std::min<std::size_t>(20, length - sent));
        xcb_send_event(connection, false, root, XCB_EVENT_MASK_PROPERTY_CHANGE, reinterpret_cast<const char*>(&event));
    }
}

// Waits until the server has handled every request sent so far.
void Sync(xcb_connection_t* connection)
{
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

} // namespace

void CompleteStartup(const std::string& startupId)
{
    xcb_connection_t* connection = X11Connection();
    if (!connection || startupId.empty())
        return;
    // A window of this copy's own, never shown, to send from.
    QWindow sender;
    sender.create();
    SendStartupMessage(connection, xcb_window_t(sender.winId()), "remove: ID=" + Quoted(startupId));
    Sync(connection);
}

void ActivateForStartup(QWidget& window, const std::string& startupId)
{
    xcb_connection_t* connection = X11Connection();
    if (!connection)
        return;
    const xcb_window_t id = xcb_window_t(window.winId());
    const xcb_window_t root = X11RootOf(connection, id);
    // On a bare X server the toolkit sets the focus itself, with the time of
    // the last event it saw; a focus change made since (by another client)
    // is newer, and the server ignores the request. There is no window
    // manager to steal the focus from, so it is set with the current time.
    if (!X11WindowManagerRuns(connection, root))
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, id, XCB_CURRENT_TIME);
    if (startupId.empty()) {
        xcb_flush(connection);
        return;
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, X11Atom(connection, "_NET_STARTUP_ID"),
                        X11Atom(connection, "UTF8_STRING"), 8, startupId.size(), startupId.data());
    // The request to activate, with the time of the start that asked for it
    // rather than the time of this copy's last event.
    if (const xcb_timestamp_t time = TimestampOf(startupId); time != XCB_CURRENT_TIME) {
        xcb_client_message_event_t event {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = id;
        event.type = X11Atom(connection, "_NET_ACTIVE_WINDOW");
        event.data.data32[0] = 1;  // from an application
        event.data.data32[1] = time;
        xcb_send_event(connection, false, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    }
    xcb_flush(connection);
}
