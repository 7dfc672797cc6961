#include "app/ui/PortalSetting.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
// A portal that is slow to start must not hold anything up for long.
constexpr int readTimeoutMs = 1000;
// A reply's own variant and the one older portals put inside it, with room for one more.
constexpr int mostLayers = 3;
} // namespace

PortalSetting::PortalSetting(QDBusConnection bus, QString group, QString key, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_group(std::move(group))
    , m_key(std::move(key))
{
}

void PortalSetting::start()
{
    if (m_started || !m_bus.isConnected())
        return;
    m_started = true;
    // The slot takes the whole message: one with typed arguments is matched against types
    // that Qt's D-Bus module may not have set up yet when this is the program's first use
    // of it, and then never receives a signal.
    m_bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                  SLOT(onSettingChanged(QDBusMessage)));

    auto message = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    message << m_group << m_key;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message, readTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *call;
        if (reply.isError())
            return;
        setValue(unwrapped(QVariant::fromValue(reply.value())));
    });
}

QVariant PortalSetting::unwrapped(const QVariant &value)
{
    QVariant inner = value;
    for (int depth = 0; depth < mostLayers && inner.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth)
        inner = qvariant_cast<QDBusVariant>(inner).variant();
    return inner;
}

void PortalSetting::onSettingChanged(const QDBusMessage &message)
{
    const QVariantList arguments = message.arguments();
    if (arguments.size() < 3 || arguments.at(0).toString() != m_group || arguments.at(1).toString() != m_key)
        return;
    setValue(unwrapped(arguments.at(2)));
}

void PortalSetting::setValue(const QVariant &value)
{
    if (m_value == value && m_value.metaType() == value.metaType())
        return;
    m_value = value;
    Q_EMIT valueChanged();
}
