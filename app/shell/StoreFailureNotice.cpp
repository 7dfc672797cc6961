/*
 * Words and delivers the warnings that checks are not being saved, both for a history file that
 * could not be opened and for one that stops taking writes later. Either path writes a console
 * line first and then, if a notification object was given, sends a notification under the shared
 * title. A flag read from the container or its context chooses between checks that wait in memory
 * to be written and checks that are lost when the program quits.
 */
#include "app/shell/StoreFailureNotice.h"

#include "app/platform/DesktopNotifications.h"
#include "app/services/ConsoleLine.h"
#include "app/store/ModelContainer.h"
#include "core/client/Brand.h"

namespace StoreFailureNotice {

QString consoleLine(const QString &location, bool waiting)
{
    // The name is filled into the prefix before body() is appended, so a "%1" inside the path is
    // not taken for a placeholder.
    if (waiting)
        return QStringLiteral("%1: your history can't be saved right now. ").arg(Brand::name()) + body(location, true);
    return QStringLiteral("%1: your history can't be saved. The history file could not be opened, so checks "
                          "still work but are not kept after %1 quits. The file was left as it is: %2")
        .arg(Brand::name(), location);
}

QString title()
{
    return QStringLiteral("History is not being saved");
}

QString body(const QString &location, bool waiting)
{
    if (waiting) {
        return QStringLiteral("%1 could not create its history file (is the disk full?). Your checks are kept and "
                              "written to it as soon as writing works again, unless %1 quits first. The file is: %2")
            .arg(Brand::name(), location);
    }
    return QStringLiteral("%1 could not open its history file. Checks still work, but they are not kept after "
                          "%1 quits. The file was left as it is: %2")
        .arg(Brand::name(), location);
}

QString writeConsoleLine(const QString &location, bool pending)
{
    return QStringLiteral("%1: your history can't be saved right now. ").arg(Brand::name())
        + writeBody(location, pending);
}

QString writeBody(const QString &location, bool pending)
{
    if (pending) {
        return QStringLiteral("%1 could not write to its history file (is the disk full?). Your checks are kept and "
                              "written as soon as writing works again, unless %1 quits first; until then, nothing "
                              "can be taken out of the drill or marked as known. The file is: %2")
            .arg(Brand::name(), location);
    }
    return QStringLiteral("%1 found its history file damaged and stopped writing to it. Checks still work, but "
                          "they are not kept after %1 quits. The file was left as it is: %2")
        .arg(Brand::name(), location);
}

namespace {

// The strings are taken by value because the coroutine must own them once it suspends. The caller
// may drop the returned task; the sending goes on without it.
QCoro::Task<void> tell(QString console, QString body, DesktopNotifications *notifications)
{
    ConsoleLine::write(console);
    if (!notifications)
        co_return;
    auto sending = notifications->notify(title(), body);
    co_await std::move(sending);
}

} // namespace

void tellWhenWritesFail(QObject *receiver, ModelContainer &container, QString location,
                        DesktopNotifications *notifications)
{
    if (container.isInMemory() && !container.waitsForFile())
        return;
    ModelContext &context = container.mainContext();
    // Shared because the lambda's call operator is const and could not change a bool held by
    // value. The flag belongs to this one call: calling again for the same container would tell
    // the user twice.
    auto told = std::make_shared<bool>(false);
    // The captured context is also the sender, so the connection ends with it. `notifications` is
    // a plain pointer and must outlive the connection.
    QObject::connect(&context, &ModelContext::failed, receiver, [&context, location, notifications, told] {
        if (*told)
            return;
        *told = true;
        const bool pending = context.isWritePending();
        tell(writeConsoleLine(location, pending), writeBody(location, pending), notifications);
    });
}

QCoro::Task<void> tellIfUnopened(bool askedInMemory, const ModelContainer &container, QString location,
                                 DesktopNotifications *notifications)
{
    if (askedInMemory || !container.standsInForFile())
        co_return;
    // Read once so that console and notification agree, and before the coroutine suspends, since
    // `container` is only a reference.
    const bool waiting = container.waitsForFile();
    ConsoleLine::write(consoleLine(location, waiting));
    if (!notifications)
        co_return;
    // Not taken means no notification service: the console line is all there is.
    auto sending = notifications->notify(title(), body(location, waiting));
    co_await std::move(sending);
}

} // namespace StoreFailureNotice
