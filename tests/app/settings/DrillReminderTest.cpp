/*
 * Checks when the drill reminder fires and what reaches the desktop, using real D-Bus traffic on a
 * bus of its own. initTestCase() starts the bus and connects to it; a test that needs a
 * notification service then calls startDaemon(), and cleanup() ends that daemon again. Reminders
 * run on a FakeClock, and the sent notifications are read back from the mock daemon's call log.
 * The first tests need neither clock nor daemon, since nextOccurrence() takes the current time as
 * an argument.
 */
#include "app/platform/DBusNotifications.h"
#include "app/services/DrillReminder.h"
#include "tests/app/platform/DesktopHelpers.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TestRegistry.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusArgument>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace DesktopHelpers;
using namespace std::chrono_literals;

namespace {

// A minimal session bus. The open policy lets the mock daemon claim the notification name and lets
// the test connection talk to it. No service directories are listed, so the bus cannot start a
// service on demand.
const char *busConfig =
    "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
    " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
    "<busconfig>\n"
    "  <type>session</type>\n"
    "  <listen>unix:tmpdir=/tmp</listen>\n"
    "  <auth>EXTERNAL</auth>\n"
    "  <policy context=\"default\">\n"
    "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
    "    <allow eavesdrop=\"true\"/>\n"
    "    <allow own=\"*\"/>\n"
    "  </policy>\n"
    "</busconfig>\n";

const QString notificationsName = QStringLiteral("org.freedesktop.Notifications");

} // namespace

// The reminder against python3-dbusmock's notification daemon on a private session bus.
class DrillReminderTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_address;
    std::unique_ptr<Helper> m_bus;
    // Null whenever no notification service should be running, which is the state in which a test
    // begins.
    std::unique_ptr<Helper> m_daemon;
    // Optional because QDBusConnection has no default constructor and the bus address is not known
    // until initTestCase() has run.
    std::optional<QDBusConnection> m_connection;

    // The (summary, body, app name) of every Notify the daemon received, in order.
    QList<QStringList> notifications()
    {
        QList<QStringList> shown;
        // Notify passes the application name first, then the replaced ID and the icon, then
        // summary and body, hence the indexes 3, 4 and 0. value() gives an empty string for a
        // missing argument where indexing would go out of range.
        for (const QVariantList &arguments : notifyCalls(*m_connection))
            shown.append({arguments.value(3).toString(), arguments.value(4).toString(), arguments.value(0).toString()});
        return shown;
    }

    // Neither the bus nor the mock ends when its input closes.
    static void stop(std::unique_ptr<Helper> &helper)
    {
        // A null helper is accepted, so stopping twice, or stopping a daemon that was never
        // started, does nothing.
        if (!helper)
            return;
        helper->process().kill();
        // Waits for the process to end, so that the next test does not meet a daemon that is still
        // leaving the bus.
        helper->process().waitForFinished(2000);
        helper.reset();
    }

    // Depends on the bus address that initTestCase() puts into the environment, which the new
    // process uses to find the private bus.
    void startDaemon()
    {
        m_daemon = std::make_unique<Helper>(QStringLiteral("/usr/bin/python3"),
                                            QStringList{QStringLiteral("-m"), QStringLiteral("dbusmock"),
                                                        QStringLiteral("--template"), QStringLiteral("notification_daemon")});
        // A started process is not yet a service. Without waiting for its name to appear on the
        // bus, a reminder scheduled right away could find notifications unavailable.
        QVERIFY(AsyncTest::waitUntil(
            [&] { return m_connection->interface()->isServiceRegistered(notificationsName).value(); }));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QFile config(m_dir.filePath(QStringLiteral("session.conf")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(busConfig);
        // Closing writes out the buffered text, so the bus process started next reads a complete
        // configuration.
        config.close();
        // Without forking, the bus stays the very process this helper owns, so killing the
        // helper's process ends it. The address is printed to standard output, where the next step
        // picks it up.
        m_bus = std::make_unique<Helper>(QStringLiteral("dbus-daemon"),
                                         QStringList{QStringLiteral("--config-file=") + config.fileName(),
                                                     QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        m_address = m_bus->waitForLine(QStringLiteral("unix:"));
        QVERIFY(!m_address.isEmpty());
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8()); // for the mock daemon
        // Connects by address under its own name, so the tests do not touch the session bus of the
        // desktop they run on.
        m_connection = QDBusConnection::connectToBus(m_address, QStringLiteral("reminder-test"));
        QVERIFY(m_connection->isConnected());
    }

    void cleanupTestCase()
    {
        // The held connection is dropped first, because Qt keeps a named connection open for as
        // long as a QDBusConnection object still refers to it. The bus goes last, after its
        // clients.
        m_connection.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("reminder-test"));
        stop(m_daemon);
        stop(m_bus);
    }

    // Runs after every test, so a daemon and the calls it recorded do not carry over into the next
    // one.
    void cleanup() { stop(m_daemon); }

    void nextOccurrence_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("hour");
        QTest::addColumn<QDateTime>("next");
        const QTimeZone utc = QTimeZone::utc();
        QTest::newRow("later today") << QDateTime(QDate(2026, 3, 2), QTime(9, 0), utc) << 20
                                     << QDateTime(QDate(2026, 3, 2), QTime(20, 0), utc);
        // The result must lie strictly after `now`. Returning the same instant would make a
        // reminder that has just fired arm itself for the moment it fired.
        QTest::newRow("exactly at the hour: tomorrow") << QDateTime(QDate(2026, 3, 2), QTime(20, 0), utc) << 20
                                                       << QDateTime(QDate(2026, 3, 3), QTime(20, 0), utc);
        QTest::newRow("a second before") << QDateTime(QDate(2026, 3, 2), QTime(19, 59, 59), utc) << 20
                                         << QDateTime(QDate(2026, 3, 2), QTime(20, 0), utc);
        // At 23:30 on 31 March the hour 7 has passed, so both the day and the month have to move
        // on to 1 April.
        QTest::newRow("across the month") << QDateTime(QDate(2026, 3, 31), QTime(23, 30), utc) << 7
                                          << QDateTime(QDate(2026, 4, 1), QTime(7, 0), utc);
    }
    void nextOccurrence()
    {
        QFETCH(QDateTime, now);
        QFETCH(int, hour);
        QFETCH(QDateTime, next);
        QCOMPARE(DrillReminder::nextOccurrence(now, hour, Calendar(QTimeZone::utc())), next);
    }

    void theHourInTheUsersZone()
    {
        // 20:00 in Istanbul (UTC+3) is 17:00 UTC.
        const Calendar istanbul(QTimeZone("Europe/Istanbul"));
        // The start, 09:00 UTC, is noon in Istanbul, so 20:00 there is still ahead on the same
        // day. QDateTime compares instants, so the expected value can be written in UTC.
        QCOMPARE(DrillReminder::nextOccurrence(QDateTime(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::utc()), 20, istanbul),
                 QDateTime(QDate(2026, 3, 2), QTime(17, 0), QTimeZone::utc()));
    }

    void atTheHourOneNotificationGoesOutWhenSentencesWait_data()
    {
        QTest::addColumn<int>("waiting");
        QTest::addColumn<int>("sent");
        QTest::newRow("three waiting") << 3 << 1;
        QTest::newRow("nothing waiting") << 0 << 0;
    }
    void atTheHourOneNotificationGoesOutWhenSentencesWait()
    {
        QFETCH(int, waiting);
        QFETCH(int, sent);
        startDaemon();
        DBusNotifications service(*m_connection);
        // Only 150 ms before 20:00, so the real wait for the reminder is short.
        FakeClock clock(QDateTime(QDate(2026, 3, 2), QTime(19, 59, 59, 850), QTimeZone::utc()));
        DrillReminder reminder(&service, clock, [&] { return qint64(waiting); }, Calendar(QTimeZone::utc()));
        QSignalSpy fired(&reminder, &DrillReminder::fired);
        QCOMPARE(AsyncTest::run(reminder.schedule(true, 20)), std::optional(DrillReminder::Outcome::armed));
        QCOMPARE(*reminder.pendingAt(), QDateTime(QDate(2026, 3, 2), QTime(20, 0), QTimeZone::utc()));
        QVERIFY(fired.wait(5000));
        // The signal comes in both rows. Its argument tells whether a notification went out, which
        // is false when no sentences wait.
        QCOMPARE(fired.first().first().toBool(), sent == 1);
        // An expected notification can be polled for, but a missing one cannot, so the other row
        // allows a fixed 100 ms in which a wrong one would show up.
        if (sent)
            QVERIFY(AsyncTest::waitUntil([&] { return notifications().size() == 1; }));
        else
            QTest::qWait(100);
        const QList<QStringList> shown = notifications();
        QCOMPARE(shown.size(), sent);
        if (sent)
            QCOMPARE(shown.first(), QStringList({DrillReminder::title(), DrillReminder::body(), QStringLiteral("Quendix")}));
        // The next day's reminder is armed.
        QCOMPARE(*reminder.pendingAt(), QDateTime(QDate(2026, 3, 3), QTime(20, 0), QTimeZone::utc()));
    }

    void aWakeAfterTheHourSendsOnceThatDay()
    {
        startDaemon();
        DBusNotifications service(*m_connection);
        FakeClock clock(QDateTime(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::utc()));
        DrillReminder reminder(&service, clock, [] { return qint64(2); }, Calendar(QTimeZone::utc()));
        QCOMPARE(AsyncTest::run(reminder.schedule(true, 20)), std::optional(DrillReminder::Outcome::armed));
        // The clock jumps from 09:00 to 21:15 without any timer running out, as after a suspend.
        // wake() has to notice by itself that 20:00 has gone by.
        clock.setNow(QDateTime(QDate(2026, 3, 2), QTime(21, 15), QTimeZone::utc())); // slept through it
        reminder.wake();
        QVERIFY(AsyncTest::waitUntil([&] { return notifications().size() == 1; }));
        // The clock has not moved since the first wake, so a second notification here would mean
        // that the day's reminder was not marked as done.
        reminder.wake(); // nothing more today
        QTest::qWait(100);
        QCOMPARE(notifications().size(), 1);
        QCOMPARE(*reminder.pendingAt(), QDateTime(QDate(2026, 3, 3), QTime(20, 0), QTimeZone::utc()));
    }

    // Relies on cleanup() having ended the daemon of the test before. Scheduling must then report
    // the service as unavailable and leave no pending time, so no timer waits for a notification
    // that cannot be shown.
    void withoutANotificationServiceNothingIsArmed()
    {
        DBusNotifications service(*m_connection); // no daemon on the bus
        FakeClock clock;
        DrillReminder reminder(&service, clock, [] { return qint64(2); }, Calendar(QTimeZone::utc()));
        QCOMPARE(AsyncTest::run(reminder.schedule(true, 20)), std::optional(DrillReminder::Outcome::unavailable));
        QVERIFY(!reminder.pendingAt());
        QVERIFY(!DrillReminder::allowed(DrillReminder::Outcome::unavailable));
    }
};

FEXLO_TEST(DrillReminderTest)
#include "DrillReminderTest.moc"
