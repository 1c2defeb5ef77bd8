#include "platform/qt/WindowOrder.h"

#include "platform/qt/X11.h"

#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace {

std::vector<QPointer<QWidget>>& ShowOrder()
{
    static std::vector<QPointer<QWidget>> order;
    return order;
}

} // namespace

QPoint CentredIn(const QRect& area, const QSize& size)
{
    return {area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2};
}

namespace {

QMargins AskedFrame(QWidget& window)
{
    xcb_connection_t* connection = X11Connection();
    if (!connection)
        return {};
    const xcb_window_t id = xcb_window_t(window.winId());
    const xcb_window_t root = X11RootOf(connection, id);
    if (root == XCB_WINDOW_NONE || !X11WindowManagerRuns(connection, root))
        return {};
    const xcb_atom_t request = X11Atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    int supportedCount = 0;
    const auto supported =
        X11Cardinals(connection, root, X11Atom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 1024, supportedCount);
    if (!std::count(supported.get(), supported.get() + supportedCount, request))
        return {};

    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = id;
    event.type = request;
    xcb_send_event(connection, false, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection);
    // The answer is a property on the window; it is read rather than waited
    // for as an event, which would take the toolkit's events from it.
    const xcb_atom_t extents = X11Atom(connection, "_NET_FRAME_EXTENTS");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    do {
        int got = 0;
        const auto values = X11Cardinals(connection, id, extents, XCB_ATOM_CARDINAL, 4, got);
        if (got == 4)
            return {int(values[0]), int(values[2]), int(values[1]), int(values[3])};
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (std::chrono::steady_clock::now() < deadline);
    return {};
}

} // namespace

QPoint FramedCentreIn(const QRect& area, QWidget& window)
{
    const QMargins frame = AskedFrame(window);
    if (frame.isNull())
        return CentredIn(area, window.frameGeometry().size());
    // The toolkit does not know this frame yet, so what its move places is
    // the client area (the window keeps its place under a frame: static
    // gravity): the frame's corner is that far up and to the left of it.
    return CentredIn(area, window.size().grownBy(frame)) + QPoint(frame.left(), frame.top());
}

void NoteShown(QWidget* window)
{
    ForgetShown(window);
    ShowOrder().emplace_back(window);
}

void ForgetShown(QWidget* window)
{
    auto& order = ShowOrder();
    order.erase(std::remove(order.begin(), order.end(), window), order.end());
}

QWidget* LastShownVisible()
{
    const auto& order = ShowOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        if (*it && (*it)->isVisible())
            return *it;
    }
    return nullptr;
}
