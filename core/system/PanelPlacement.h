#pragma once

#include "core/FexloCoreExport.h"

#include <QList>
#include <QPointF>
#include <QRectF>

// Where the floating correction panel goes: on the screen under the mouse, centred, its
// top edge a quarter of the way down the visible area, never closer than 8 points to
// the bottom.
//
// Coordinates here have the y axis pointing UP (the bottom-left-origin convention the
// placement rules are written in). A QRectF(x, y, w, h) is read as: minX = x,
// minY = y (the BOTTOM edge), maxY = y + h (the TOP edge). Qt's top()/bottom() names
// are therefore swapped here and are not used. The desktop layer converts to and from
// its top-left-origin screen coordinates at its edge.
namespace PanelPlacement {

// The y of the panel's top edge before any bottom-margin correction.
FEXLOCORE_EXPORT qreal topY(const QRectF &visible);
// The panel frame within a screen's visible area.
FEXLOCORE_EXPORT QRectF frame(const QRectF &visible, qreal width, qreal height);
// The first screen (in the given order) containing the mouse; 0 when none does.
// A rectangle holds its minimum edges, not its maximum ones.
FEXLOCORE_EXPORT int screenIndex(const QPointF &mouse, const QList<QRectF> &screens);
// Whether a panel frame lies sufficiently inside a visible area: the overlap covers at
// least 90% of its width and half of the smaller of the two heights.
FEXLOCORE_EXPORT bool isOnScreen(const QRectF &frame, const QRectF &visible);

} // namespace PanelPlacement
