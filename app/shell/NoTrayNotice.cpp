/*
 * Writes the message to the console first and then, when a notifier is given, sends a title and
 * body through it from a coroutine.
 */
#include "app/shell/NoTrayNotice.h"

#include "app/platform/DesktopNotifications.h"
#include "app/services/ConsoleLine.h"
#include "core/client/Brand.h"

namespace NoTrayNotice {

QString consoleLine()
{
    // A single arg() call fills all the %1 markers.
    return QStringLiteral("%1: this desktop has no system tray, so %1 has no icon there. "
                          "Start %1 again to open its menu in a window.")
        .arg(Brand::name());
}

QString title()
{
    return QStringLiteral("%1 is running").arg(Brand::name());
}

QString body()
{
    return QStringLiteral("This desktop has no system tray. Start %1 again to open its menu in a window.")
        .arg(Brand::name());
}

QCoro::Task<void> tell(DesktopNotifications *notifications)
{
    // Comes before the null check, so the line is written without a notifier too.
    ConsoleLine::write(consoleLine());
    if (!notifications)
        co_return;
    // Not taken means no notification service: the console line is all there is.
    auto sending = notifications->notify(title(), body());
    // Holds the coroutine until the sending is done; the outcome is dropped.
    co_await std::move(sending);
}

} // namespace NoTrayNotice
