/*
 * Computes the panel's rectangles and its rounded mask. Qt counts y downward while PanelPlacement
 * is given y counted upward, so rectangles and points are mirrored on the way in, and the placed
 * frame is mirrored back.
 */
#include "app/panel/PanelGeometry.h"

#include "core/system/PanelPlacement.h"

#include <QPainterPath>
#include <QPolygon>

#include <cmath>

namespace PanelGeometry {

QRectF toYUp(const QRect &rect)
{
    // Qt's rectangle spans rows y .. y + height; mirrored, its bottom edge is at -(y + height).
    return QRectF(rect.x(), -(double(rect.y()) + rect.height()), rect.width(), rect.height());
}

QPointF toYUp(const QPoint &point)
{
    return QPointF(point.x(), -double(point.y()));
}

// The inverse of toYUp(): a rectangle at y 20 with height 100 becomes y -120, and -(-120 + 100)
// gives 20 again.
QRect fromYUp(const QRectF &rect)
{
    const double top = -(rect.y() + rect.height());
    return QRect(int(std::lround(rect.x())), int(std::lround(top)), int(std::lround(rect.width())),
                 int(std::lround(rect.height())));
}

int openingHeight(double contentHeight, int currentHeight)
{
    if (contentHeight > trustedContentHeight)
        return int(std::ceil(contentHeight));
    return std::max(minimumHeight, currentHeight);
}

QRect frame(const QRect &visible, int height)
{
    return fromYUp(PanelPlacement::frame(toYUp(visible), width, height));
}

int screenIndex(const QPoint &mouse, const QList<QRect> &screenFrames)
{
    // The order is kept, so the returned index also fits screenFrames.
    QList<QRectF> frames;
    for (const QRect &screen : screenFrames)
        frames.append(toYUp(screen));
    return PanelPlacement::screenIndex(toYUp(mouse), frames);
}

bool isOnScreen(const QRect &frame, const QRect &visible)
{
    return PanelPlacement::isOnScreen(toYUp(frame), toYUp(visible));
}

std::optional<QRect> resized(const QRect &current, QPoint topLeft, double contentHeight)
{
    // Written as a negation so that NaN is refused along with zero and negative heights.
    if (!(contentHeight > 0))
        return std::nullopt;
    const int height = int(std::ceil(contentHeight));
    // Differences within the tolerance leave the frame alone, which spares the window needless
    // resizes.
    if (std::abs(double(current.height()) - height) <= resizeTolerance)
        return std::nullopt;
    return QRect(topLeft.x(), topLeft.y(), width, height);
}

QRegion roundedMask(QSize size, int radius)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), radius, radius);
    return QRegion(path.toFillPolygon().toPolygon());
}

} // namespace PanelGeometry
