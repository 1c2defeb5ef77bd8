/*
 * Makes single requests on the toolkit's X connection and blocks until each reply arrives, so
 * every one costs a round trip to the server. Callers get the connection first and stop if it is
 * null, since the other functions use it unchecked. A failed request shows as a none value, or as
 * a null array with a count of 0.
 */
#include "platform/qt/X11.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstring>

xcb_connection_t* X11Connection()
{
    if (!qGuiApp)
        return nullptr;
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t X11Atom(xcb_connection_t* connection, const char* name)
{
    // False for only-if-exists: the server creates an atom that it does not know yet.
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, false, std::strlen(name), name);
    const X11Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_window_t X11RootOf(xcb_connection_t* connection, xcb_window_t window)
{
    const X11Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr),
                                                &std::free);
    return tree ? tree->root : xcb_window_t(XCB_WINDOW_NONE);
}

std::unique_ptr<uint32_t[]> X11Cardinals(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                                         xcb_atom_t type, int count, int& got)
{
    got = 0;
    const X11Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, false, window, property, type, 0, count),
                               nullptr),
        &std::free);
    // A missing property is answered with format 0, so it ends here with got at 0.
    if (!reply || reply->format != 32)
        return nullptr;
    // The length is in bytes: four frame extents are 16 bytes, so got is 4.
    got = std::min(count, xcb_get_property_value_length(reply.get()) / 4);
    // At least one element, so an empty property still gives a non-null array; got alone tells how
    // many values count.
    auto values = std::make_unique<uint32_t[]>(std::size_t(std::max(got, 1)));
    std::memcpy(values.get(), xcb_get_property_value(reply.get()), std::size_t(got) * 4);
    return values;
}

bool X11WindowManagerRuns(xcb_connection_t* connection, xcb_window_t root)
{
    int got = 0;
    X11Cardinals(connection, root, X11Atom(connection, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 1, got);
    return got > 0;
}
