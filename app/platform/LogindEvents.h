#pragma once

#include "app/platform/SystemEvents.h"

#include <QDBusConnection>

// Sleep and wake from logind's PrepareForSleep, the session becoming active again from
// its session object's Active property, and a screen coming back from Qt. Without a
// system bus (or logind) only the screen signal ever fires.
class LogindEvents final : public SystemEvents
{
    Q_OBJECT

public:
    explicit LogindEvents(QDBusConnection bus = QDBusConnection::systemBus(), QObject *parent = nullptr);

private Q_SLOTS:
    void prepareForSleep(bool starting);
    void sessionPropertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &invalidated);

private:
    void watchSession(const QString &path);

    QDBusConnection m_bus;
};
