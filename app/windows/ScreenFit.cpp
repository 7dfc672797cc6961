/*
 * Slides a window frame into a screen area, each axis on its own and with the size unchanged.
 */
#include "app/windows/ScreenFit.h"

#include <algorithm>

namespace {

int fitStart(int start, int length, int low, int high)
{
    // The low bound is applied last, so it wins when the frame is too long: start 50, length 1200
    // in 0 to 1000 gives min(50, -200) = -200, then max(0, -200) = 0.
    return std::max(low, std::min(start, high - length));
}

} // namespace

QRect ScreenFit::within(const QRect &frame, const QRect &available)
{
    if (available.isEmpty())
        return frame;
    const int x = fitStart(frame.x(), frame.width(), available.x(), available.x() + available.width());
    const int y = fitStart(frame.y(), frame.height(), available.y(), available.y() + available.height());
    return {x, y, frame.width(), frame.height()};
}
