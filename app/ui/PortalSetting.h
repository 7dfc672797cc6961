#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariant>

// One setting of the desktop's Settings portal (a group and a key), read once and then
// followed through the portal's SettingChanged. Without a bus, or a portal that doesn't
// answer within a second or doesn't know the setting, the value stays unknown until the
// portal announces one.
class PortalSetting : public QObject
{
    Q_OBJECT

public:
    PortalSetting(QDBusConnection bus, QString group, QString key, QObject *parent = nullptr);

    // Asks once (asynchronously) and then listens for changes.
    void start();
    // The setting's value without its variant layers; invalid while unknown.
    QVariant value() const { return m_value; }

    // The portal's value inside the D-Bus variants that carry it: a reply's own, and a
    // second one that older portals put around it.
    static QVariant unwrapped(const QVariant &value);

Q_SIGNALS:
    void valueChanged();

private Q_SLOTS:
    void onSettingChanged(const QDBusMessage &message);

private:
    void setValue(const QVariant &value);

    QDBusConnection m_bus;
    QString m_group;
    QString m_key;
    QVariant m_value;
    bool m_started = false;
};
