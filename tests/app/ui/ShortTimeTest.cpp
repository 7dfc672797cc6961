#include "app/ui/ShortTime.h"
#include "tests/support/TestRegistry.h"

// A time of day as the tray menu and the profile write it: hours and minutes in the
// locale's own style, whatever the locale, the C locale of a start with none set included.
class ShortTimeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hoursAndMinutes_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("expected");
        const QTime evening(22, 8, 29);
        QTest::newRow("no locale set") << QLocale::c() << evening << "22:08";
        QTest::newRow("no locale set, morning") << QLocale::c() << QTime(7, 5, 59) << "07:05";
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << evening << "22:08";
        QTest::newRow("Finnish, a dot between") << QLocale(QLocale::Finnish, QLocale::Finland) << evening << "22.08";
        QTest::newRow("Turkish") << QLocale(QLocale::Turkish, QLocale::Turkey) << evening << "22:08";
    }
    void hoursAndMinutes()
    {
        QFETCH(QLocale, locale);
        QFETCH(QTime, time);
        QFETCH(QString, expected);
        QCOMPARE(ShortTime::text(time, locale), expected);
    }

    // A twelve-hour locale keeps its day half; only the seconds go.
    void twelveHourStyle()
    {
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        const QString text = ShortTime::text(QTime(22, 8, 29), us);
        QVERIFY2(text.startsWith(QStringLiteral("10:08")) && text.endsWith(QStringLiteral("PM")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("29")), qPrintable(text));
    }
};

FEXLO_TEST(ShortTimeTest)
#include "ShortTimeTest.moc"
