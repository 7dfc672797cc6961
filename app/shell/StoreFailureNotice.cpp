#include "app/shell/StoreFailureNotice.h"

#include "app/platform/DesktopNotifications.h"
#include "app/services/ConsoleLine.h"
#include "app/store/ModelContainer.h"
#include "core/client/Brand.h"

namespace StoreFailureNotice {

QString consoleLine(const QString &location)
{
    return QStringLiteral("%1: your history can't be saved. The history file could not be opened, so checks "
                          "still work but are not kept after %1 quits. The file was left as it is: %2")
        .arg(Brand::name(), location);
}

QString title()
{
    return QStringLiteral("History is not being saved");
}

QString body(const QString &location)
{
    return QStringLiteral("%1 could not open its history file. Checks still work, but they are not kept after "
                          "%1 quits. The file was left as it is: %2")
        .arg(Brand::name(), location);
}

QCoro::Task<void> tellIfUnopened(bool askedInMemory, const ModelContainer &container, QString location,
                                 DesktopNotifications *notifications)
{
    if (askedInMemory || !container.isInMemory())
        co_return;
    ConsoleLine::write(consoleLine(location));
    if (!notifications)
        co_return;
    // Not taken means no notification service: the console line is all there is.
    auto sending = notifications->notify(title(), body(location));
    co_await std::move(sending);
}

} // namespace StoreFailureNotice
