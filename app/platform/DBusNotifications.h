/*
 * Implements the notification interface over a D-Bus connection that is held by value.
 */
#pragma once

#include "app/platform/DesktopNotifications.h"

#include <QDBusConnection>

// org.freedesktop.Notifications on the session bus (or the bus given).
class DBusNotifications final : public DesktopNotifications
{
public:
    // In milliseconds, for each call; once it runs out the call ends in an error.
    static constexpr int callTimeoutMs = 3000;

    explicit DBusNotifications(QDBusConnection bus = QDBusConnection::sessionBus());

    QCoro::Task<bool> isAvailable() override;
    QCoro::Task<bool> notify(QString title, QString body) override;

private:
    QDBusConnection m_bus;
};
