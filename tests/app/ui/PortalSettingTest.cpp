/*
 * Runs a portal setting against a fake Settings portal, both in this process but on separate
 * connections to the bus that QuietBus provides. The fake holds its values in a hash, answers
 * reads from it and sends change signals; the setting reads once at its start and then follows the
 * signals. The order matters: values are stored before the fake is published, and changes are
 * announced only after the read has reached it. The unwrapping of nested variants is checked
 * apart, with no bus.
 */
#include "app/ui/PortalSetting.h"
#include "tests/app/shell/QuietBus.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/TestRegistry.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QHash>
#include <QScopeGuard>

namespace {

// The group and key the setting follows. The test also announces this key in another group and
// another key in this group, so a match on one of the two is not enough.
const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString colorScheme = QStringLiteral("color-scheme");

// The Settings portal on a connection of its own: it answers Read as older portals do
// (the value in a second variant) and NotFound for a setting it doesn't have.
class FakeSettingsPortal : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    static inline const QString path = QStringLiteral("/org/freedesktop/portal/desktop");

    // A connection under its own name makes the calls travel over the bus, and not within one
    // connection shared with the setting.
    explicit FakeSettingsPortal(const QString &address)
        : m_bus(QDBusConnection::connectToBus(address, QStringLiteral("fake-settings-portal")))
    {
    }
    // Qt keeps a named connection open until it is disconnected by name; destroying m_bus alone
    // would leave it, and the next row would get the old bus under this name.
    ~FakeSettingsPortal() override { QDBusConnection::disconnectFromBus(QStringLiteral("fake-settings-portal")); }

    bool publish()
    {
        // The object goes up before the service name, so whoever sees the name finds the object
        // there. False also when the name can't be had.
        return m_bus.registerObject(path, this, QDBusConnection::ExportAllSlots)
            && m_bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }
    // The line break keeps group and key apart in the joined hash key: "ab" with "c" and "a" with
    // "bc" stay two settings.
    void store(const QString &group, const QString &key, const QVariant &value) { m_settings.insert(group + u'\n' + key, value); }
    void announce(const QString &group, const QString &key, const QVariant &value)
    {
        // Stored before the signal goes out, so a read made in answer to the signal finds the new
        // value.
        store(group, key, value);
        QDBusMessage signal = QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.portal.Settings"),
                                                         QStringLiteral("SettingChanged"));
        // One variant around the value here, two in the answer of Read: the setting has to cope
        // with both depths.
        signal << group << key << QVariant::fromValue(QDBusVariant(value));
        m_bus.send(signal);
    }
    int reads() const { return m_reads; }

public Q_SLOTS:
    QDBusVariant Read(const QString &group, const QString &key)
    {
        // Counted before the lookup, so a read that ends in NotFound counts too; the test waits
        // for it in both rows.
        ++m_reads;
        const auto found = m_settings.constFind(group + u'\n' + key);
        if (found == m_settings.cend()) {
            // The error takes the place of the normal reply, so the empty variant returned below
            // is not sent.
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("no such setting"));
            return {};
        }
        return QDBusVariant(QVariant::fromValue(QDBusVariant(*found)));
    }

private:
    QDBusConnection m_bus;
    QHash<QString, QVariant> m_settings;
    int m_reads = 0;
};

} // namespace

// One portal setting: its value out of the variants that carry it, read at the start
// and followed while running; other settings' changes pass it by.
class PortalSettingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void unwrapped_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("plain") << QVariant::fromValue(1u) << QVariant::fromValue(1u);
        QTest::newRow("wrapped once") << QVariant::fromValue(QDBusVariant(QVariant::fromValue(2u))) << QVariant::fromValue(2u);
        QTest::newRow("wrapped twice (older portals)")
            << QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(0u)))))
            << QVariant::fromValue(0u);
        QTest::newRow("a truth value wrapped twice")
            << QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(false)))) << QVariant(false);
        QTest::newRow("nothing") << QVariant() << QVariant();
    }
    void unwrapped()
    {
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);
        const QVariant inner = PortalSetting::unwrapped(value);
        // QVariant compares numbers across types, so an int 1 would pass for the unsigned 1; the
        // type is therefore compared on its own.
        QCOMPARE(inner.metaType(), expected.metaType());
        QCOMPARE(inner, expected);
    }

    void followsThePortal_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariantList>("seen");
        QTest::newRow("the portal has it") << QVariant::fromValue(1u) << QVariantList{QVariant::fromValue(1u), QVariant::fromValue(2u)};
        // NotFound must not count as a change: the list starts with the announced 2, with no empty
        // value before it.
        QTest::newRow("the portal doesn't know it") << QVariant() << QVariantList{QVariant::fromValue(2u)};
    }
    void followsThePortal()
    {
        QFETCH(QVariant, stored);
        QFETCH(QVariantList, seen);
        QuietBus bus;
        QVERIFY(!bus.address().isEmpty());
        FakeSettingsPortal portal(bus.address());
        if (stored.isValid())
            portal.store(appearance, colorScheme, stored);
        QVERIFY(portal.publish());

        // Declared before the setting, so it runs after the setting is destroyed and the
        // connection outlasts its user.
        const auto disconnect = qScopeGuard([] { QDBusConnection::disconnectFromBus(QStringLiteral("portal-setting")); });
        PortalSetting setting(QDBusConnection::connectToBus(bus.address(), QStringLiteral("portal-setting")), appearance,
                              colorScheme);
        QVariantList values;
        // Connected before start(), so the value from the first read can't slip by unrecorded.
        connect(&setting, &PortalSetting::valueChanged, this, [&] { values << setting.value(); });
        setting.start();
        // Announcing sooner could store 2 before the read arrives; the read would then answer 2,
        // and the 1 expected first would never be seen.
        QVERIFY(AsyncTest::waitUntil([&] { return portal.reads() == 1; }));

        // The portal's messages come in the order it sent them: once the last change is
        // here, the read's answer and the other settings' changes are too.
        portal.announce(QStringLiteral("org.gnome.desktop.interface"), colorScheme, QVariant::fromValue(0u));
        portal.announce(appearance, QStringLiteral("contrast"), QVariant::fromValue(5u));
        portal.announce(appearance, colorScheme, QVariant::fromValue(2u));
        QVERIFY(AsyncTest::waitUntil([&] { return setting.value() == QVariant::fromValue(2u); }));
        QCOMPARE(values, seen);
    }
};

FEXLO_TEST(PortalSettingTest)
#include "PortalSettingTest.moc"
