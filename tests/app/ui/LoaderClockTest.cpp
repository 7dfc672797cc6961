#include "app/ui/LoaderClock.h"
#include "tests/support/TestRegistry.h"

#include <QSignalSpy>

class LoaderClockTest : public QObject
{
    Q_OBJECT

    double m_now = 100;
    double m_wall = 0;

private Q_SLOTS:
    void init()
    {
        m_now = 100;
        LoaderClock::setClocksForTesting([this] { return m_now; }, [this] { return m_wall; });
    }
    void cleanup() { LoaderClock::setClocksForTesting({}, {}); }

    // The text changes only at the one-second refreshes.
    void stagesAsTheWaitGrows_data()
    {
        QTest::addColumn<double>("waited");
        QTest::addColumn<QString>("text");
        QTest::newRow("at once") << 0.0 << "Fixing…";
        QTest::newRow("4.9 s") << 4.9 << "Fixing…";
        QTest::newRow("5 s") << 5.0 << "Almost there…";
        QTest::newRow("11.9 s") << 11.9 << "Almost there…";
        QTest::newRow("12 s") << 12.0 << "Still working…";
    }
    void stagesAsTheWaitGrows()
    {
        QFETCH(double, waited);
        QFETCH(QString, text);
        LoaderClock clock;
        clock.setLabel(QStringLiteral("Fixing…"));
        m_now += waited;
        QCOMPARE(clock.text(), QStringLiteral("Fixing…"));
        clock.tick();
        QCOMPARE(clock.text(), text);
    }

    void aNewLabelStartsAgain()
    {
        LoaderClock clock;
        clock.setLabel(QStringLiteral("Reading from Editor…"));
        m_now += 13;
        clock.tick();
        QCOMPARE(clock.text(), QStringLiteral("Still working…"));
        clock.setLabel(QStringLiteral("Fixing…"));
        QCOMPARE(clock.text(), QStringLiteral("Fixing…"));
        m_now += 4;
        clock.tick();
        QCOMPARE(clock.text(), QStringLiteral("Fixing…"));
    }

    // The first label counts from when the loader appeared.
    void theFirstLabelKeepsTheStart()
    {
        LoaderClock clock;
        m_now += 6;
        clock.setLabel(QStringLiteral("Fixing…"));
        clock.tick();
        QCOMPARE(clock.text(), QStringLiteral("Almost there…"));
    }

    void thePulseFollowsTheWallClock_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<double>("opacity");
        QTest::newRow("start of a pulse") << 0.0 << 1.0;
        QTest::newRow("middle") << 1.0 << 0.5;
        QTest::newRow("next pulse") << 2.0 << 1.0;
    }
    void thePulseFollowsTheWallClock()
    {
        QFETCH(double, seconds);
        QFETCH(double, opacity);
        m_wall = 800000000 + seconds;
        LoaderClock clock;
        QVERIFY(qAbs(clock.pulseNow() - opacity) < 1e-9);
    }
};

FEXLO_TEST(LoaderClockTest)
#include "LoaderClockTest.moc"
