#include "core/system/PopoverPlacement.h"

#include <algorithm>

namespace {

int clampInto(int start, int length, int low, int high)
{
    return std::clamp(start, low, std::max(low, high - length));
}

} // namespace

QRect PopoverPlacement::frame(const QRect &itemFrame, const QSize &popover, const QRect &available)
{
    const QRect item = itemFrame.isEmpty() ? QRect(itemFrame.topLeft(), QSize(1, 1)) : itemFrame;
    const int w = popover.width();
    const int h = popover.height();
    // Edges as exclusive ends: x + width, y + height.
    const int areaLeft = available.x();
    const int areaTop = available.y();
    const int areaRight = available.x() + available.width();
    const int areaBottom = available.y() + available.height();
    const int itemLeft = item.x();
    const int itemTop = item.y();
    const int itemRight = item.x() + item.width();
    const int itemBottom = item.y() + item.height();

    // How far the item is from each edge of the area; negative when it lies past it.
    const int toTop = itemTop - areaTop;
    const int toBottom = areaBottom - itemBottom;
    const int toLeft = itemLeft - areaLeft;
    const int toRight = areaRight - itemRight;

    int x = 0;
    int y = 0;
    if (std::min(toTop, toBottom) <= std::min(toLeft, toRight)) {
        const int above = itemTop - gap - h;
        const int below = itemBottom + gap;
        y = toBottom <= toTop ? above : below;
        x = itemLeft + item.width() / 2 - w / 2;
    } else {
        const int leftOf = itemLeft - gap - w;
        const int rightOf = itemRight + gap;
        x = toRight <= toLeft ? leftOf : rightOf;
        y = itemTop + item.height() / 2 - h / 2;
    }
    // The nearer edge leaves the far side the larger room: only a popover larger than that
    // room is moved back over the item.
    return {clampInto(x, w, areaLeft, areaRight), clampInto(y, h, areaTop, areaBottom), w, h};
}
