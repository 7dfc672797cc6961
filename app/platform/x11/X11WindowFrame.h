#pragma once

#include <QRect>

#include <optional>

class QWindow;

// Where a top-level window is on the screen as the X server has it now, in Qt's screen
// coordinates. Qt keeps a copy of its own, which it updates from the window's configure
// events as it handles them; it asks for the position when it handles each one, so a
// window the window manager has just put into a frame not placed yet is reported at
// that frame's corner (the screen's top-left) until the manager's next notice.
namespace X11WindowFrame {

// Nothing when the program is not on X11, the window has no native window yet, or the
// server no longer knows it.
std::optional<QRect> of(const QWindow &window);

} // namespace X11WindowFrame
