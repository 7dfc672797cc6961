/*
 * Checks day arithmetic that follows the calendar of a time zone and not a fixed count of 24
 * hours. Moments go in and are expected back in UTC, while the zone given to Calendar decides
 * where a day begins and which clock time is kept.
 */
#include "core/system/Calendar.h"
#include "tests/support/TestRegistry.h"

class CalendarTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Berlin shows the rule: 09:00 UTC is 10:00 local time in winter, and 10:00 on the next day,
    // in summer time, is 08:00 UTC. Adding 24 hours would give 09:00 UTC.
    void addingDaysKeepsLocalTimeAcrossDaylightSaving_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<int>("days");
        QTest::addColumn<QDateTime>("expected");
        // Europe/Berlin springs forward on 2026-03-29: that day is 23 hours long.
        QTest::newRow("berlin across spring change")
            << QByteArray("Europe/Berlin") << QDateTime(QDate(2026, 3, 28), QTime(9, 0), QTimeZone::utc()) << 1
            << QDateTime(QDate(2026, 3, 29), QTime(8, 0), QTimeZone::utc());
        QTest::newRow("istanbul has no change")
            << QByteArray("Europe/Istanbul") << QDateTime(QDate(2026, 3, 28), QTime(9, 0), QTimeZone::utc()) << 1
            << QDateTime(QDate(2026, 3, 29), QTime(9, 0), QTimeZone::utc());
        QTest::newRow("utc backwards")
            << QByteArray("UTC") << QDateTime(QDate(2026, 1, 1), QTime(0, 30), QTimeZone::utc()) << -1
            << QDateTime(QDate(2025, 12, 31), QTime(0, 30), QTimeZone::utc());
    }
    void addingDaysKeepsLocalTimeAcrossDaylightSaving()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, moment);
        QFETCH(int, days);
        QFETCH(QDateTime, expected);
        const Calendar calendar{QTimeZone(zone)};
        QCOMPARE(calendar.addingDays(moment, days), expected);
    }

    void dayBoundariesFollowTheZone()
    {
        const Calendar istanbul{QTimeZone("Europe/Istanbul")}; // UTC+3
        const QDateTime lateUtc(QDate(2026, 5, 1), QTime(22, 30), QTimeZone::utc());
        // 22:30 UTC is 01:30 on 2 May in Istanbul, and that local day began at 21:00 UTC on 1 May.
        QCOMPARE(istanbul.dayOf(lateUtc), QDate(2026, 5, 2));
        QCOMPARE(istanbul.startOfDay(lateUtc), QDateTime(QDate(2026, 5, 1), QTime(21, 0), QTimeZone::utc()));
        // Midnights are counted, not hours. Two hours later it is 03:30 on the same day in
        // Istanbul, but the default calendar has passed midnight.
        QCOMPARE(istanbul.daysBetween(lateUtc, lateUtc.addSecs(7200)), 0);
        QCOMPARE(Calendar().daysBetween(lateUtc, lateUtc.addSecs(7200)), 1);
        const Calendar berlin{QTimeZone("Europe/Berlin")};
        // 2026-03-29 00:00 CET is 23:00 UTC the day before; the next day starts 22:00 UTC.
        QCOMPARE(berlin.startOfDay(QDate(2026, 3, 30)).toSecsSinceEpoch()
                     - berlin.startOfDay(QDate(2026, 3, 29)).toSecsSinceEpoch(),
                 qint64(23 * 3600));
    }
};

FEXLO_TEST(CalendarTest)
#include "CalendarTest.moc"
