/*
 * Drives PanelTiming with a hand-moved clock, so the span from beginTiming to the first
 * frameSwapped of an armed window is known without real rendering. The clock counts in seconds,
 * while results come out in milliseconds. Tests emit frameSwapped themselves, then check the log
 * line or the values given to the hook.
 */
#include "app/panel/PanelTiming.h"
#include "tests/support/TestRegistry.h"

#include <QQuickWindow>

class PanelTimingTest : public QObject
{
    Q_OBJECT

    double m_now = 0;
    QList<double> m_reported;

private Q_SLOTS:
    void init()
    {
        PanelTiming::resetForTesting();
        m_now = 100;
        m_reported.clear();
        PanelTiming::setClockForTesting([this] { return m_now; });
        PanelTiming::setOnFirstFrame([this](double ms) { m_reported.append(ms); });
    }
    void cleanup() { PanelTiming::resetForTesting(); }

    void firstFrameEndsTheTimingWithOneDecimal()
    {
        QQuickWindow window;
        PanelTiming::beginTiming();
        m_now += 0.004;
        PanelTiming::armFirstFrame(&window);
        // The 0.004 s before arming is 4 ms, times ten is 40; rounding absorbs the floating-point
        // error of 100.004 - 100.
        QCOMPARE(qRound(PanelTiming::workBeforeOrderFrontMs() * 10), 40);
        m_now += 0.00834;
        // 0.004 + 0.00834 s is 12.34 ms: the log keeps one decimal, the hook gets the finer value.
        // The test fails if this message never comes.
        QTest::ignoreMessage(QtInfoMsg, "panel open 12.3 ms");
        Q_EMIT window.frameSwapped();
        QCOMPARE(m_reported.size(), 1);
        QCOMPARE(qRound(m_reported.first() * 100), 1234);
        QVERIFY(!PanelTiming::inProgress());

        // A late frame only drops the connection.
        Q_EMIT window.frameSwapped();
        QCOMPARE(m_reported.size(), 1);
    }

    void secondBeginRestartsTheClock()
    {
        QQuickWindow window;
        PanelTiming::beginTiming();
        m_now += 1;
        PanelTiming::beginTiming();
        PanelTiming::armFirstFrame(&window);
        m_now += 0.020;
        // Had the first start been kept, this would read 1020.0.
        QTest::ignoreMessage(QtInfoMsg, "panel open 20.0 ms");
        Q_EMIT window.frameSwapped();
        QCOMPARE(m_reported.size(), 1);
    }

    void anOpeningWithoutATimingArmsNothing()
    {
        QQuickWindow window;
        PanelTiming::armFirstFrame(&window);
        Q_EMIT window.frameSwapped();
        QVERIFY(m_reported.isEmpty());
    }

    void withoutAHookTheLineIsStillLogged()
    {
        PanelTiming::setOnFirstFrame({});
        QQuickWindow window;
        PanelTiming::beginTiming();
        PanelTiming::armFirstFrame(&window);
        m_now += 0.0155;
        QTest::ignoreMessage(QtInfoMsg, "panel open 15.5 ms");
        Q_EMIT window.frameSwapped();
    }
};

FEXLO_TEST(PanelTimingTest)
#include "PanelTimingTest.moc"
