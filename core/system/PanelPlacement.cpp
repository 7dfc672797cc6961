/*
 * Works out the panel's frame, picks a screen and tests whether a frame is still visible enough.
 * Vertical edges go through minY() and maxY(), because Qt's own names assume y pointing down.
 * frame() hangs the panel from topY(), isOnScreen() measures what intersection() returns, and no
 * state is kept between calls.
 */
#include "core/system/PanelPlacement.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// y axis up: a rectangle's y() is its bottom edge.
qreal minY(const QRectF &r) { return r.y(); }
qreal maxY(const QRectF &r) { return r.y() + r.height(); }

// The overlap of two rectangles, or nothing when they are apart (edges that only touch
// give an empty overlap, not nothing).
std::optional<QRectF> intersection(const QRectF &a, const QRectF &b)
{
    // Normalizing turns negative widths and heights positive, so the comparisons below see the
    // true edges.
    const QRectF p = a.normalized();
    const QRectF q = b.normalized();
    const qreal left = std::max(p.left(), q.left());
    const qreal right = std::min(p.right(), q.right());
    const qreal low = std::max(minY(p), minY(q));
    const qreal high = std::min(maxY(p), maxY(q));
    if (right < left || high < low)
        return std::nullopt;
    return QRectF(left, low, right - left, high - low);
}

} // namespace

qreal PanelPlacement::topY(const QRectF &visible)
{
    return maxY(visible) - 0.25 * visible.height();
}

QRectF PanelPlacement::frame(const QRectF &visible, qreal width, qreal height)
{
    qreal y = topY(visible) - height;
    // In an area from 0 to 100, a 90-high panel starts at 75 - 90 = -15. Its top is then raised to
    // min(98, 92) = 92, giving y = 2: the top margin wins when both can't fit.
    if (y < minY(visible) + 8)
        y = std::min(minY(visible) + 8 + height, maxY(visible) - 8) - height;
    const qreal w = visible.width() - 16 < width ? visible.width() - 16 : width;
    const qreal x = visible.center().x() - 0.5 * w;
    // std::round takes halves away from zero.
    return QRectF(std::round(x), std::round(y), w, height);
}

int PanelPlacement::screenIndex(const QPointF &mouse, const QList<QRectF> &screens)
{
    for (int i = 0; i < screens.size(); ++i) {
        const QRectF s = screens[i].normalized();
        if (s.isEmpty())
            continue;
        if (mouse.x() >= s.left() && mouse.x() < s.right() && mouse.y() >= minY(s) && mouse.y() < maxY(s))
            return i;
    }
    // An empty list gives 0 as well, so the result is not always a valid index.
    return 0;
}

bool PanelPlacement::isOnScreen(const QRectF &frame, const QRectF &visible)
{
    const auto overlap = intersection(frame, visible);
    if (!overlap)
        return false;
    const QRectF f = frame.normalized();
    const QRectF v = visible.normalized();
    // Taking the smaller height lets a panel taller than the area pass: 1000 against 600 needs an
    // overlap of 300, not 500.
    return overlap->width() >= 0.9 * f.width()
        && overlap->height() >= 0.5 * std::min(f.height(), v.height());
}
