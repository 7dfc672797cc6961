#pragma once

#include "app/shell/SingleInstanceLock.h"

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

#include <optional>

// One running program per user session: the first start owns a well-known name on the
// session bus; a later start asks that owner to come forward and then ends. The first
// also holds the lock of its data folder, so that copies that share the folder but no
// bus (no bus at all, or two sessions) don't both run: a later one of them just ends.
class SingleInstance final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    enum class Claim
    {
        first,         // this start owns the name (when there is a bus) and the lock, and goes on
        handedOver,    // another start owns the name and was asked to come forward
        heldElsewhere, // another copy, out of reach of this bus, holds the lock
    };

    // `serviceName`: the program's bus name (its application id); `lockPath`: the lock
    // file in the data folder.
    SingleInstance(QString serviceName, QString lockPath, QDBusConnection bus = QDBusConnection::sessionBus(),
                   QObject *parent = nullptr);
    ~SingleInstance() override;

    Claim claim();
    // What a start that ends on heldElsewhere says, one line.
    QString heldElsewhereText() const;
    // The object path that belongs to a bus name ("/ai/tessolt/fexlo/mac").
    static QString objectPath(const QString &serviceName);

public Q_SLOTS:
    // Called over the bus by a later start.
    void Activate(const QVariantMap &platformData);

Q_SIGNALS:
    void activated();

private:
    // Takes the bus name: handedOver when another start owns it, nothing otherwise (the
    // name is ours, or there is no bus to hold it on).
    std::optional<Claim> claimName();

    QString m_serviceName;
    QDBusConnection m_bus;
    bool m_registered = false;
    SingleInstanceLock m_lock;
};
