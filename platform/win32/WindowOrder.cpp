// The forms in the order they were shown, and the modal box open now.
#include "platform/win32/WindowOrder.h"

#include <algorithm>
#include <vector>

namespace {

// The forms' windows in the order they were last shown.
std::vector<HWND>& ShowOrder()
{
    static std::vector<HWND> windows;
    return windows;
}

void DropFromShowOrder(HWND window)
{
    auto& order = ShowOrder();
    order.erase(std::remove(order.begin(), order.end(), window), order.end());
}

} // namespace

void NoteShown(HWND window)
{
    DropFromShowOrder(window);
    ShowOrder().push_back(window);
}

void ForgetShown(HWND window)
{
    DropFromShowOrder(window);
}

HWND& OpenModalBox()
{
    static HWND box = nullptr;
    return box;
}

HWND LastShownForm()
{
    // A form hidden again (the About box once closed) gives the place back
    // to the one shown before it.
    const auto& order = ShowOrder();
    const auto last = std::find_if(order.rbegin(), order.rend(),
                                   [](HWND window) { return IsWindow(window) && IsWindowVisible(window); });
    return last == order.rend() ? nullptr : *last;
}
