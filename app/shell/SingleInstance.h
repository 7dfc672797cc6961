#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

// One running program per user session: the first start owns a well-known name on the
// session bus; a later start asks that owner to come forward and then ends.
class SingleInstance final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    enum class Claim
    {
        first,      // this start owns the name and goes on
        handedOver, // another start owns it and was asked to come forward
        noBus,      // no session bus: nothing to check against
    };

    // `serviceName`: the program's bus name (its application id).
    explicit SingleInstance(QString serviceName, QDBusConnection bus = QDBusConnection::sessionBus(),
                            QObject *parent = nullptr);
    ~SingleInstance() override;

    Claim claim();
    // The object path that belongs to a bus name ("/ai/tessolt/fexlo/mac").
    static QString objectPath(const QString &serviceName);

public Q_SLOTS:
    // Called over the bus by a later start.
    void Activate(const QVariantMap &platformData);

Q_SIGNALS:
    void activated();

private:
    QString m_serviceName;
    QDBusConnection m_bus;
    bool m_registered = false;
};
