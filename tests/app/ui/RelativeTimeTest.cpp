#include "app/ui/RelativeTime.h"
#include "tests/support/TestRegistry.h"

#include <QTest>
#include <QTimeZone>

class RelativeTimeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void named_data()
    {
        QTest::addColumn<qint64>("seconds"); // from now to the date
        QTest::addColumn<QString>("text");
        const qint64 day = 86'400;
        QTest::newRow("now") << qint64(-20) << "now";
        QTest::newRow("one minute ago") << qint64(-61) << "1 minute ago";
        QTest::newRow("minutes ahead") << qint64(5 * 60) << "in 5 minutes";
        QTest::newRow("hours ago") << qint64(-3 * 3600) << "3 hours ago";
        QTest::newRow("yesterday") << -day - 10 << "yesterday";
        QTest::newRow("tomorrow") << day + 10 << "tomorrow";
        QTest::newRow("3 days ago") << -3 * day << "3 days ago";
        QTest::newRow("in 6 days") << 6 * day << "in 6 days";
        QTest::newRow("last week") << -8 * day << "last week";
        QTest::newRow("in 2 weeks") << 15 * day << "in 2 weeks";
        QTest::newRow("2 months ago") << -61 * day << "2 months ago";
        QTest::newRow("next year") << 400 * day << "next year";
    }
    void named()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        const QDateTime now(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::utc());
        QCOMPARE(RelativeTime::named(now.addSecs(seconds), now), text);
    }
};

FEXLO_TEST(RelativeTimeTest)
#include "RelativeTimeTest.moc"
