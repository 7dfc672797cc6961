/*
 * Asks the desktop's notification service over D-Bus without blocking the event loop: each
 * coroutine checks the connection, awaits a call built by methodCall and turns an error reply or a
 * timeout into false.
 */
#include "app/platform/DBusNotifications.h"

#include "core/client/Brand.h"

#include <QCoro/QCoroDBusPendingCall>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QVariantMap>

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");

QDBusMessage methodCall(const QString &method, const QVariantList &arguments = {})
{
    // The service's interface has the same name as the service itself, so one constant fills both
    // places.
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, service, method);
    message.setArguments(arguments);
    return message;
}

} // namespace

DBusNotifications::DBusNotifications(QDBusConnection bus)
    : m_bus(std::move(bus))
{
}

QCoro::Task<bool> DBusNotifications::isAvailable()
{
    if (!m_bus.isConnected())
        co_return false;
    QDBusPendingCall call = m_bus.asyncCall(methodCall(QStringLiteral("GetServerInformation")), callTimeoutMs);
    co_await call;
    // Only the arrival of a valid reply counts; the server details it carries are not read.
    co_return !call.isError();
}

QCoro::Task<bool> DBusNotifications::notify(QString title, QString body)
{
    if (!m_bus.isConnected())
        co_return false;
    // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout
    const QVariantList arguments{Brand::name(), uint(0), QString(), title, body, QStringList(), QVariantMap(), int(-1)};
    QDBusPendingCall call = m_bus.asyncCall(methodCall(QStringLiteral("Notify"), arguments), callTimeoutMs);
    co_await call;
    co_return !call.isError();
}
