#pragma once

#include "core/FexloCoreExport.h"

#include <QRect>
#include <QSize>

// Where the tray popover goes, in screen coordinates (y pointing down): beside the tray
// item, on the side away from the screen edge the item is nearest to (above an item at
// the bottom, below one at the top, to the right of one at the left, to the left of one
// at the right), centred on the item along that edge and kept inside the available area.
// It covers the item only when it is larger than the room on that side.
//
// The nearest edge is measured against the available area: an item in a panel that
// reserves its strip lies outside the area, past the edge it belongs to. An item as near
// to a side as to the top or bottom (a corner) counts as being at the top or bottom.
namespace PopoverPlacement {

// Space between the item and the popover.
inline constexpr int gap = 4;

// The popover's frame for a tray item's frame (or the pointer's position as a 1×1 frame
// when the tray does not say where the item is), the popover's size and the available
// area of the item's screen.
FEXLOCORE_EXPORT QRect frame(const QRect &item, const QSize &popover, const QRect &available);

} // namespace PopoverPlacement
