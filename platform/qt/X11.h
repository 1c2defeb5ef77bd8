#pragma once
// Small requests to the X server on the toolkit's own connection, for what
// the toolkit does not do itself. All of them do nothing elsewhere than on
// X11 (no connection).

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

// A reply of the X server, freed when it goes.
template <class Reply>
using X11Reply = std::unique_ptr<Reply, decltype(&std::free)>;

// The toolkit's connection, or null when the program does not run on X11.
xcb_connection_t* X11Connection();
xcb_atom_t X11Atom(xcb_connection_t* connection, const char* name);
xcb_window_t X11RootOf(xcb_connection_t* connection, xcb_window_t window);
// Whether a window manager of the freedesktop.org kind runs on the screen.
bool X11WindowManagerRuns(xcb_connection_t* connection, xcb_window_t root);
// The property's 32-bit values, as many as the property holds up to count.
std::unique_ptr<uint32_t[]> X11Cardinals(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                                         xcb_atom_t type, int count, int& got);
