#pragma once

#include <QCoro/QCoroTask>
#include <QString>

// Notifications on the desktop. Every call answers asynchronously and never throws.
class DesktopNotifications
{
public:
    virtual ~DesktopNotifications();
    // Whether a notification service answers now (it may be started on demand).
    virtual QCoro::Task<bool> isAvailable() = 0;
    // Shows one notification with our name; false when no service took it.
    virtual QCoro::Task<bool> notify(QString title, QString body) = 0;
};
