/*
 * Checks how the distance between two moments is put into words, in a wide and an abbreviated
 * form. Each row gives an offset in seconds, which is added to one fixed moment, so the result
 * doesn't hang on the machine's clock or time zone.
 */
#include "app/ui/RelativeTime.h"
#include "tests/support/TestRegistry.h"

#include <QTest>
#include <QTimeZone>

class RelativeTimeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Named forms where they exist, else the largest whole unit; the row of a narrow
    // column abbreviates the units, the named forms stay whole words.
    void named_data()
    {
        QTest::addColumn<qint64>("seconds"); // from now to the date
        QTest::addColumn<QString>("wide");
        QTest::addColumn<QString>("abbreviated");
        const qint64 day = 86'400;
        QTest::newRow("now") << qint64(-20) << "now" << "now";
        // The odd second is dropped: 61 s is one whole minute.
        QTest::newRow("one minute ago") << qint64(-61) << "1 minute ago" << "1 min ago";
        QTest::newRow("minutes ahead") << qint64(5 * 60) << "in 5 minutes" << "in 5 min";
        QTest::newRow("hours ago") << qint64(-3 * 3600) << "3 hours ago" << "3 hr ago";
        QTest::newRow("yesterday") << -day - 10 << "yesterday" << "yesterday";
        QTest::newRow("tomorrow") << day + 10 << "tomorrow" << "tomorrow";
        QTest::newRow("3 days ago") << -3 * day << "3 days ago" << "3 days ago";
        QTest::newRow("in 6 days") << 6 * day << "in 6 days" << "in 6 days";
        QTest::newRow("last week") << -8 * day << "last week" << "last week";
        // 15 days hold two whole weeks; the day left over is dropped.
        QTest::newRow("in 2 weeks") << 15 * day << "in 2 weeks" << "in 2 wk";
        // 61 days before 2 March 2026 is 31 December 2025: crossing into another year doesn't make
        // it "last year".
        QTest::newRow("2 months ago") << -61 * day << "2 months ago" << "2 mo ago";
        QTest::newRow("next year") << 400 * day << "next year" << "next year";
        // 366 days a year make sure of three whole years, whatever leap years lie between.
        QTest::newRow("3 years ago") << -3 * 366 * day << "3 years ago" << "3 yr ago";
    }
    void named()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, wide);
        QFETCH(QString, abbreviated);
        const QDateTime now(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::utc());
        // Without a unit style the wide form is the default.
        QCOMPARE(RelativeTime::named(now.addSecs(seconds), now), wide);
        QCOMPARE(RelativeTime::named(now.addSecs(seconds), now, RelativeTime::Units::wide), wide);
        QCOMPARE(RelativeTime::named(now.addSecs(seconds), now, RelativeTime::Units::abbreviated), abbreviated);
    }
};

FEXLO_TEST(RelativeTimeTest)
#include "RelativeTimeTest.moc"
