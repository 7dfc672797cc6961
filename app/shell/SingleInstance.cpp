#include "app/shell/SingleInstance.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcInstance, "ai.tessolt.fexlo.mac.instance")

namespace {
const QString applicationInterface = QStringLiteral("org.freedesktop.Application");
constexpr int activateTimeoutMs = 5000;
} // namespace

SingleInstance::SingleInstance(QString serviceName, QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_serviceName(std::move(serviceName))
    , m_bus(std::move(bus))
{
}

SingleInstance::~SingleInstance()
{
    if (m_registered) {
        m_bus.unregisterService(m_serviceName);
        m_bus.unregisterObject(objectPath(m_serviceName));
    }
}

QString SingleInstance::objectPath(const QString &serviceName)
{
    QString path = QLatin1Char('/') + serviceName;
    path.replace(QLatin1Char('.'), QLatin1Char('/'));
    path.replace(QLatin1Char('-'), QLatin1Char('_'));
    return path;
}

SingleInstance::Claim SingleInstance::claim()
{
    if (!m_bus.isConnected())
        return Claim::noBus;
    const QString path = objectPath(m_serviceName);
    // The object first, so that a start racing us finds something to call once we own the name.
    if (!m_bus.registerObject(path, this, QDBusConnection::ExportAllSlots)) {
        qCWarning(lcInstance) << "cannot register" << path << "on the session bus";
        return Claim::noBus;
    }
    if (m_bus.registerService(m_serviceName)) {
        m_registered = true;
        return Claim::first;
    }
    m_bus.unregisterObject(path);
    QDBusMessage call = QDBusMessage::createMethodCall(m_serviceName, path, applicationInterface,
                                                       QStringLiteral("Activate"));
    call << QVariantMap();
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, activateTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage)
        qCWarning(lcInstance).noquote() << "the running instance did not answer:" << reply.errorMessage();
    return Claim::handedOver;
}

void SingleInstance::Activate(const QVariantMap &)
{
    qCInfo(lcInstance) << "activated by another start";
    Q_EMIT activated();
}
