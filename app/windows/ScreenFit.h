#pragma once

#include <QRect>

// Where a window's frame goes so that it stays within its screen's available area: moved
// up (or left) by as much as it runs past the bottom (or right) edge, never past the top
// (or left) edge. A frame taller or wider than the area keeps its top (or left) edge at
// the area's, so the title bar stays in reach. A frame already inside stays where it is.
namespace ScreenFit {

QRect within(const QRect &frame, const QRect &available);

} // namespace ScreenFit
