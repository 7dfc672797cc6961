/*
 * Checks how dated English-first and Turkish-only events become counts for today, a share for the
 * days before and a streak of consecutive days. Both tests are data-driven: Qt Test runs the
 * matching _data slot, then the test slot once per row. Rows give times as days before a pinned
 * today, which become UTC instants in the row's zone. The code under test gets a calendar of that
 * same zone to turn them back into local days.
 */
#include "core/learning/EnglishFirstStats.h"
#include "tests/core/learning/LearningTestSupport.h"
#include "tests/support/TestRegistry.h"

using LearningTest::at;
using LearningTest::calendar;

namespace {

using Event = EnglishFirstStats::Event;

// One check per entry: (days before today, local time, mode).
struct Check
{
    // Negative values lie in the future: -1 becomes tomorrow, since events() adds the negated
    // value to today.
    int daysAgo;
    QTime time;
    InputMode mode;
};

// Keeps the order of the checks but yields UTC instants, whose own date can differ from the local
// day: midnight of 20 May in Istanbul is 21:00 UTC on 19 May.
QList<Event> events(const QByteArray &zone, QDate today, const QList<Check> &checks)
{
    QList<Event> out;
    for (const Check &check : checks)
        out.append(Event{at(zone, today.addDays(-check.daysAgo), check.time), check.mode});
    return out;
}

} // namespace

Q_DECLARE_METATYPE(QList<Check>)
Q_DECLARE_METATYPE(std::optional<double>)

class EnglishFirstStatsTest : public QObject
{
    Q_OBJECT

private:
    // The expected numbers are the same in all three zones, because days are counted by local date
    // and not in blocks of 24 hours.
    static void addZones(const char *name, const QList<Check> &checks, int englishFirst, int turkishOnly,
                         std::optional<double> previous)
    {
        // New York: today 9 March, the seven days before include the 23-hour 8 March.
        // Istanbul: no change. Berlin: today 30 March, after its spring change.
        const QList<std::pair<QByteArray, QDate>> zones{
            {"America/New_York", QDate(2026, 3, 9)},
            {"Europe/Istanbul", QDate(2026, 5, 20)},
            {"Europe/Berlin", QDate(2026, 3, 30)},
        };
        for (const auto &[zone, today] : zones) {
            QTest::addRow("%s, %s", name, zone.constData())
                << zone << today << checks << englishFirst << turkishOnly << previous;
        }
    }

private Q_SLOTS:
    void counts_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QList<Check>>("checks");
        QTest::addColumn<int>("englishFirst");
        QTest::addColumn<int>("turkishOnly");
        QTest::addColumn<std::optional<double>>("previous");
        const QTime noon(12, 0);
        // say counts as Turkish only, check and mixed as English first. The 23:59 event is later
        // than the 10:00 used as now and still counts, because today means the whole local day.
        addZones("today by mode",
                 {{0, noon, InputMode::say}, {0, QTime(0, 0), InputMode::check}, {0, QTime(23, 59), InputMode::mixed}},
                 2, 1, std::nullopt);
        addZones("no checks", {}, 0, 0, std::nullopt);
        // Days 7, 3 and 1 are in range and two of their three events are English first, giving
        // 2/3. Letting in the event one minute before day 7 would give 3/4.
        addZones("seven days back counts, eight do not",
                 {{7, QTime(0, 0), InputMode::check}, {8, QTime(23, 59), InputMode::check}, {1, noon, InputMode::say},
                  {3, noon, InputMode::mixed}},
                 0, 0, 2.0 / 3.0);
        // A share of 0.0 differs from the empty optional, which stands for no earlier events at
        // all.
        addZones("only say before today", {{2, noon, InputMode::say}, {6, noon, InputMode::say}}, 0, 0, 0.0);
        addZones("future ignored", {{-1, QTime(0, 0), InputMode::check}}, 0, 0, std::nullopt);
    }
    void counts()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, today);
        QFETCH(QList<Check>, checks);
        QFETCH(int, englishFirst);
        QFETCH(int, turkishOnly);
        QFETCH(std::optional<double>, previous);
        const QDateTime now = at(zone, today, QTime(10, 0));
        const EnglishFirstStats stats(events(zone, today, checks), now, calendar(zone));
        QCOMPARE(stats.englishFirstToday, englishFirst);
        QCOMPARE(stats.turkishOnlyToday, turkishOnly);
        QCOMPARE(stats.totalToday(), englishFirst + turkishOnly);
        QCOMPARE(stats.previousShare.has_value(), previous.has_value());
        if (previous)
            QCOMPARE(*stats.previousShare, *previous);
        if (stats.totalToday() == 0)
            QVERIFY(!stats.shareToday());
        else
            QCOMPARE(*stats.shareToday(), double(englishFirst) / (englishFirst + turkishOnly));
    }

    void streak_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QList<int>>("daysAgo");
        QTest::addColumn<int>("streak");
        const QList<std::pair<QByteArray, QDate>> zones{
            {"America/New_York", QDate(2026, 3, 10)}, // runs back over 8 March
            {"America/New_York", QDate(2026, 11, 2)}, // runs back over the 25-hour 1 November
            {"Europe/Istanbul", QDate(2026, 5, 20)},
        };
        for (const auto &[zone, today] : zones) {
            // New York appears twice, so the date is needed to keep the row names distinct.
            const QByteArray at = zone + " " + today.toString(Qt::ISODate).toLatin1();
            QTest::addRow("five days, %s", at.constData()) << zone << today << QList<int>{0, 1, 2, 3, 4} << 5;
            // A missing today does not end the run, which is then counted from yesterday. With
            // yesterday missing as well, the streak is 0.
            QTest::addRow("four days before today, %s", at.constData()) << zone << today << QList<int>{1, 2, 3, 4} << 4;
            QTest::addRow("today only, %s", at.constData()) << zone << today << QList<int>{0} << 1;
            QTest::addRow("day before yesterday only, %s", at.constData()) << zone << today << QList<int>{2} << 0;
            QTest::addRow("gap breaks the run, %s", at.constData()) << zone << today << QList<int>{0, 1, 3, 4} << 2;
            QTest::addRow("same day counts once, %s", at.constData()) << zone << today << QList<int>{0, 0, 0, 1, 1} << 2;
            QTest::addRow("none, %s", at.constData()) << zone << today << QList<int>{} << 0;
            // The moments are midnight tomorrow, 23:59:59 today and midnight yesterday. The first
            // is one second after the second and must not add a day, so the result is 2.
            QTest::addRow("tomorrow does not count, %s", at.constData()) << zone << today << QList<int>{-1, 0, 1} << 2;
        }
    }
    void streak()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, today);
        QFETCH(QList<int>, daysAgo);
        QFETCH(int, streak);
        QList<QDateTime> moments;
        // Alternate the first and last minute of each day to test the day boundaries.
        for (qsizetype k = 0; k < daysAgo.size(); ++k)
            moments.append(at(zone, today.addDays(-daysAgo[k]), k % 2 ? QTime(23, 59, 59) : QTime(0, 0)));
        const QDateTime now = at(zone, today, QTime(9, 0));
        QCOMPARE(EnglishFirstStats::streak(moments, now, calendar(zone)), streak);
    }
};

FEXLO_TEST(EnglishFirstStatsTest)
#include "EnglishFirstStatsTest.moc"
