#pragma once

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QRegion>
#include <QSize>

#include <optional>

// The panel's geometry rules in Qt's screen coordinates. Placement itself is written with
// the y axis up (core/system/PanelPlacement.h); this converts at the edge by mirroring
// y, which keeps every distance.
namespace PanelGeometry {

inline constexpr int width = 620;
inline constexpr int minimumHeight = 120;
// A measured content height at or below this is not trusted (nothing laid out yet).
inline constexpr double trustedContentHeight = 40;
// Changes of the content height up to this much leave the frame alone.
inline constexpr double resizeTolerance = 0.5;

QRectF toYUp(const QRect &rect);
QPointF toYUp(const QPoint &point);
QRect fromYUp(const QRectF &rect);

// The height show() opens the panel with: the content height raised to a whole pixel
// when it is trusted, else the current height but at least 120.
int openingHeight(double contentHeight, int currentHeight);
// The panel frame on a screen's visible area (Qt coordinates).
QRect frame(const QRect &visible, int height);
int screenIndex(const QPoint &mouse, const QList<QRect> &screenFrames);
bool isOnScreen(const QRect &frame, const QRect &visible);
// The frame after the content asks for `contentHeight`: nothing when the change is
// within tolerance or the height is not positive; else `topLeft` kept, width 620.
std::optional<QRect> resized(const QRect &current, QPoint topLeft, double contentHeight);
// The window's shape: a rectangle with rounded corners of `radius`.
QRegion roundedMask(QSize size, int radius);

} // namespace PanelGeometry
