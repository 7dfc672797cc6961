/*
 * Runs LogindEvents against a mocked logind on a private message bus and checks which signals
 * follow a sleep, a wake and a session turning active. The bus is started first, as the mock and
 * the test's own connection both need its address. The test drives the mock and listens with
 * LogindEvents over that same connection. Mock calls block for their reply, but the signals they
 * cause arrive through the event loop, so the checks wait for a count.
 */
#include "app/platform/LogindEvents.h"
#include "tests/app/platform/DesktopHelpers.h"
#include "tests/support/TestRegistry.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <unistd.h>

using namespace DesktopHelpers;

namespace {

// The daemon picks a socket of its own under /tmp, so the address is known only once it prints it.
// On a bus nobody may own a name without a rule allowing it; the open policy lets the mock claim
// login1's.
const char *busConfig =
    "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
    " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
    "<busconfig>\n"
    "  <type>system</type>\n"
    "  <listen>unix:tmpdir=/tmp</listen>\n"
    "  <auth>EXTERNAL</auth>\n"
    "  <policy context=\"default\">\n"
    "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
    "    <allow eavesdrop=\"true\"/>\n"
    "    <allow own=\"*\"/>\n"
    "    <allow user=\"*\"/>\n"
    "  </policy>\n"
    "</busconfig>\n";

const QString login1 = QStringLiteral("org.freedesktop.login1");
const QString mockInterface = QStringLiteral("org.freedesktop.DBus.Mock");

} // namespace

// logind stood in for by python3-dbusmock's template, on a private system bus.
class LogindEventsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<Helper> m_bus;
    std::unique_ptr<Helper> m_logind;
    std::optional<QDBusConnection> m_connection;

    QDBusMessage mockCall(const QString &path, const QString &method, const QVariantList &arguments)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(login1, path, mockInterface, method);
        call.setArguments(arguments);
        return m_connection->call(call, QDBus::Block, 5000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The mock knows just the session added below; an id inherited from the desktop running
        // the tests could name another.
        qunsetenv("XDG_SESSION_ID");
        QFile config(m_dir.filePath(QStringLiteral("system.conf")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(busConfig);
        config.close();
        // With --nofork the daemon stays our child, so cleanupTestCase can kill it.
        m_bus = std::make_unique<Helper>(QStringLiteral("dbus-daemon"),
                                         QStringList{QStringLiteral("--config-file=") + config.fileName(),
                                                     QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        const QString address = m_bus->waitForLine(QStringLiteral("unix:"));
        QVERIFY(!address.isEmpty());
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address.toUtf8()); // for the mock
        m_logind = std::make_unique<Helper>(QStringLiteral("/usr/bin/python3"),
                                            QStringList{QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--system"),
                                                        QStringLiteral("--template"), QStringLiteral("logind")});
        m_connection = QDBusConnection::connectToBus(address, QStringLiteral("logind-test"));
        QVERIFY(m_connection->isConnected());
        // The mock claims its name some time after its process starts, and a call before that
        // would find nobody.
        QVERIFY(AsyncTest::waitUntil([&] { return m_connection->interface()->isServiceRegistered(login1).value(); }));
        // The id becomes the end of the session's object path, used later. The session starts
        // inactive, so the first switch to active is a real change.
        const QDBusMessage added = mockCall(QStringLiteral("/org/freedesktop/login1"), QStringLiteral("AddSession"),
                                            {QStringLiteral("auto"), QStringLiteral("seat0"), uint(::getuid()),
                                             QStringLiteral("user"), false});
        QCOMPARE(added.type(), QDBusMessage::ReplyMessage);
    }

    void cleanupTestCase()
    {
        m_connection.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("logind-test"));
        // A failed check ends initTestCase early, so either helper may be null. Killing first
        // spares the 5 s that stop() could spend waiting for a program that ignores its closed
        // input.
        if (m_logind)
            m_logind->process().kill();
        if (m_bus)
            m_bus->process().kill();
    }

    void sleepWakeAndSessionSignals()
    {
        LogindEvents events(*m_connection);
        QSignalSpy sleeping(&events, &SystemEvents::willSleep);
        QSignalSpy woke(&events, &SystemEvents::didWake);
        QSignalSpy active(&events, &SystemEvents::sessionDidBecomeActive);
        // True announces a sleep and false the wake after it. The list is one argument of
        // EmitSignal and holds the signal's own arguments, here a single boolean to match the
        // signature b.
        const auto prepare = [&](bool starting) {
            mockCall(QStringLiteral("/org/freedesktop/login1"), QStringLiteral("EmitSignal"),
                     {QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), QStringLiteral("b"),
                      QVariant::fromValue(QVariantList{QVariant::fromValue(QDBusVariant(starting))})});
        };
        prepare(true);
        QVERIFY(AsyncTest::waitUntil([&] { return sleeping.count() == 1; }, 5s));
        prepare(false);
        QVERIFY(AsyncTest::waitUntil([&] { return woke.count() == 1; }, 5s));
        QCOMPARE(sleeping.count(), 1);

        const auto setActive = [&](bool value) {
            mockCall(QStringLiteral("/org/freedesktop/login1/session/auto"), QStringLiteral("UpdateProperties"),
                     {QStringLiteral("org.freedesktop.login1.Session"), QVariantMap{{QStringLiteral("Active"), value}}});
        };
        setActive(true);
        QVERIFY(AsyncTest::waitUntil([&] { return active.count() == 1; }, 5s));
        setActive(false); // going inactive is no wake
        setActive(true);
        QVERIFY(AsyncTest::waitUntil([&] { return active.count() == 2; }, 5s));
    }

    void withoutLogindNothingFires()
    {
        // A connection name that was never opened gives an unconnected object, so LogindEvents
        // must cope with having no bus at all.
        LogindEvents events(QDBusConnection(QStringLiteral("not connected")));
        QSignalSpy woke(&events, &SystemEvents::didWake);
        QCoreApplication::processEvents();
        QCOMPARE(woke.count(), 0);
    }
};

FEXLO_TEST(LogindEventsTest)
#include "LogindEventsTest.moc"
