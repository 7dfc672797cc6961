/*
 * Tests the environment first and opens a trial X connection only when DISPLAY is set.
 */
#include "app/shell/DisplayCheck.h"

#include <xcb/xcb.h>

namespace DisplayCheck {

std::optional<QString> problem()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.startsWith("offscreen") || platform.startsWith("minimal"))
        return std::nullopt;
    // Must come before the plain DISPLAY test, which would otherwise answer for Wayland sessions
    // too.
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && qEnvironmentVariableIsEmpty("DISPLAY"))
        return QStringLiteral("Fexlo needs an X11 desktop: this is a Wayland session without XWayland (DISPLAY is not set).");
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return QStringLiteral("Fexlo needs a graphical desktop: no display found (DISPLAY is not set).");

    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const bool failed = xcb_connection_has_error(connection) != 0;
    // xcb_connect returns an object even on failure, so it is released on both paths, after the
    // error was read.
    xcb_disconnect(connection);
    if (failed)
        return QStringLiteral("Fexlo needs a graphical desktop: cannot open display %1.")
            .arg(QString::fromLocal8Bit(qgetenv("DISPLAY")));
    return std::nullopt;
}

} // namespace DisplayCheck
