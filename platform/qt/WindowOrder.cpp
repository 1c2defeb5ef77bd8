#include "platform/qt/WindowOrder.h"

#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

std::vector<QPointer<QWidget>>& showOrder()
{
    static std::vector<QPointer<QWidget>> order;
    return order;
}

} // namespace

QPoint CentredIn(const QRect& area, const QSize& size)
{
    return {area.x() + qRound((area.width() - size.width()) / 2.0),
            area.y() + qRound((area.height() - size.height()) / 2.0)};
}

void NoteShown(QWidget* window)
{
    ForgetShown(window);
    showOrder().emplace_back(window);
}

void ForgetShown(QWidget* window)
{
    auto& order = showOrder();
    order.erase(std::remove(order.begin(), order.end(), window), order.end());
}

QWidget* LastShownVisible()
{
    const auto& order = showOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        if (*it && (*it)->isVisible())
            return *it;
    }
    return nullptr;
}
