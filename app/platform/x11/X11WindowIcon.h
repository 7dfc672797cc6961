#pragma once

#include <QByteArray>
#include <QImage>

#include <xcb/xcb.h>

// The icon a window carries itself (_NET_WM_ICON): one or more pictures, each its width
// and height followed by that many ARGB pixels, all 32-bit values.
namespace X11WindowIcon {

// The picture for a square of `side` pixels: the smallest at least that big, else the
// biggest. A picture the value doesn't hold whole ends the reading. Null when none.
QImage pick(const QByteArray &value, int side);
// The window's own icon for a square of `side` pixels, null when it carries none.
QImage of(xcb_window_t window, int side);

} // namespace X11WindowIcon
