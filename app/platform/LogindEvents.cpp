/*
 * Turns logind's D-Bus signals and Qt's screen signal into the SystemEvents signals. The
 * constructor subscribes to sleep at once, but must first ask logind for the path of the session
 * object; watchSession subscribes to that when the reply arrives. From then on the two slots
 * filter what comes in and emit.
 */
#include "app/platform/LogindEvents.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QScreen>

namespace {
const QString service = QStringLiteral("org.freedesktop.login1");
const QString managerPath = QStringLiteral("/org/freedesktop/login1");
const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
} // namespace

LogindEvents::LogindEvents(QDBusConnection bus, QObject *parent)
    : SystemEvents(parent)
    , m_bus(std::move(bus))
{
    // Connected before the bus is checked, so it works without one; qGuiApp is null when there is
    // no GUI application.
    if (qGuiApp)
        connect(qGuiApp, &QGuiApplication::screenAdded, this, &SystemEvents::screensDidWake);
    if (!m_bus.isConnected())
        return;
    m_bus.connect(service, managerPath, managerInterface, QStringLiteral("PrepareForSleep"), this,
                  SLOT(prepareForSleep(bool)));
    // Our own session: the one named by the environment, else logind's "auto".
    const QString id = qEnvironmentVariableIsEmpty("XDG_SESSION_ID") ? QStringLiteral("auto")
                                                                     : qEnvironmentVariable("XDG_SESSION_ID");
    // Sent asynchronously, so the constructor doesn't wait for logind.
    QDBusMessage call = QDBusMessage::createMethodCall(service, managerPath, managerInterface,
                                                       QStringLiteral("GetSession"));
    call << id;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        // On an error reply the session stays unwatched, while the sleep subscription above
        // remains.
        QDBusPendingReply<QDBusObjectPath> reply = *watcher;
        if (reply.isValid())
            watchSession(reply.value().path());
        // Deleted later because the watcher is still emitting this signal; as a child of this
        // object it also goes if the object is destroyed first.
        watcher->deleteLater();
    });
}

void LogindEvents::watchSession(const QString &path)
{
    m_bus.connect(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                  QStringLiteral("PropertiesChanged"), this,
                  SLOT(sessionPropertiesChanged(QString, QVariantMap, QStringList)));
}

void LogindEvents::prepareForSleep(bool starting)
{
    if (starting)
        Q_EMIT willSleep();
    else
        Q_EMIT didWake();
}

void LogindEvents::sessionPropertiesChanged(const QString &interface, const QVariantMap &changed,
                                            const QStringList &)
{
    // PropertiesChanged is shared by all interfaces of the object, and its first argument says
    // which one changed.
    if (interface != sessionInterface)
        return;
    const auto active = changed.constFind(QStringLiteral("Active"));
    // A change to false, or one that doesn't mention Active, emits nothing.
    if (active != changed.constEnd() && active->toBool())
        Q_EMIT sessionDidBecomeActive();
}
