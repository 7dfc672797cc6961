/*
 * Decides whether this start goes on or ends. claim() tries the session bus first and turns to the
 * lock file only when the bus gave no verdict, so a start that hands over leaves the lock alone. A
 * later start's call arrives at Activate() on the object registered here and goes on as the
 * activated() signal. The name and object stay registered until the destructor.
 */
#include "app/shell/SingleInstance.h"

#include "core/client/Brand.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcInstance, "ai.tessolt.fexlo.mac.instance")

namespace {
const QString applicationInterface = QStringLiteral("org.freedesktop.Application");
constexpr int activateTimeoutMs = 5000;
} // namespace

SingleInstance::SingleInstance(QString serviceName, QString lockPath, QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_serviceName(std::move(serviceName))
    , m_bus(std::move(bus))
    , m_lock(std::move(lockPath))
{
}

SingleInstance::~SingleInstance()
{
    // Set only once both the object and the name are registered; a start that handed over has
    // already withdrawn its object.
    if (m_registered) {
        m_bus.unregisterService(m_serviceName);
        m_bus.unregisterObject(objectPath(m_serviceName));
    }
}

QString SingleInstance::objectPath(const QString &serviceName)
{
    QString path = QLatin1Char('/') + serviceName;
    // "org.example.my-app" gives "/org/example/my_app": bus names may hold a hyphen, object paths
    // may not.
    path.replace(QLatin1Char('.'), QLatin1Char('/'));
    path.replace(QLatin1Char('-'), QLatin1Char('_'));
    return path;
}

SingleInstance::Claim SingleInstance::claim()
{
    // Nothing back means the name is ours or the bus can't tell; either way the lock is still
    // asked.
    if (const auto handed = claimName(); handed)
        return *handed;
    switch (m_lock.take()) {
    case SingleInstanceLock::Result::heldElsewhere:
        return Claim::heldElsewhere;
    case SingleInstanceLock::Result::unavailable:
        // Nothing to tell copies apart by: this one goes on, as it would have.
        qCWarning(lcInstance).noquote() << "no instance lock at" << m_lock.path() << "- not checking for another copy";
        break;
    case SingleInstanceLock::Result::taken:
        qCInfo(lcInstance).noquote() << "holds the instance lock" << m_lock.path();
        break;
    }
    return Claim::first;
}

QString SingleInstance::heldElsewhereText() const
{
    return QStringLiteral("%1 is already running for this user (another copy holds %2); this copy ends.")
        .arg(Brand::name(), m_lock.path());
}

std::optional<SingleInstance::Claim> SingleInstance::claimName()
{
    if (!m_bus.isConnected())
        return std::nullopt;
    const QString path = objectPath(m_serviceName);
    // The object first, so that a start racing us finds something to call once we own the name.
    if (!m_bus.registerObject(path, this, QDBusConnection::ExportAllSlots)) {
        qCWarning(lcInstance) << "cannot register" << path << "on the session bus";
        return std::nullopt;
    }
    if (m_bus.registerService(m_serviceName)) {
        m_registered = true;
        return std::nullopt;
    }
    m_bus.unregisterObject(path);
    QDBusMessage call = QDBusMessage::createMethodCall(m_serviceName, path, applicationInterface,
                                                       QStringLiteral("Activate"));
    // The slot takes one map of platform data; without this empty one the call would not match its
    // signature.
    call << QVariantMap();
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, activateTimeoutMs);
    // A failed or late reply only adds a warning: the result stays handedOver.
    if (reply.type() == QDBusMessage::ErrorMessage)
        qCWarning(lcInstance).noquote() << "the running instance did not answer:" << reply.errorMessage();
    return Claim::handedOver;
}

void SingleInstance::Activate(const QVariantMap &)
{
    qCInfo(lcInstance) << "activated by another start";
    Q_EMIT activated();
}
