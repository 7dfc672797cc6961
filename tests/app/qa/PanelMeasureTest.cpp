/*
 * Checks the text side of PanelMeasure (the two forms of the timing report and the frame file
 * names), then its wait for a first frame and its demo store. A report takes the first sample as
 * the cold opening and the rest as warm ones. The wait test replaces the clock of PanelTiming,
 * whose state is static, so it resets that state before and after use.
 */
#include "app/panel/PanelTiming.h"
#include "app/qa/PanelMeasure.h"
#include "app/store/CheckEvent.h"
#include "app/store/ModelContainer.h"
#include "app/store/ModelContext.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/TestRegistry.h"

#include <QTimeZone>

Q_DECLARE_METATYPE(std::optional<double>)

// The panel timing report and the demo history the timed openings work over.
class PanelMeasureTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void report_data()
    {
        QTest::addColumn<QList<double>>("openings");
        QTest::addColumn<QList<double>>("work");
        QTest::addColumn<QString>("printed");
        QTest::addColumn<QString>("file");
        // 42.25 is exact in binary, a tie between 42.2 and 42.3, and the even digit wins. With no
        // warm opening, median and p95 are 0.0 rather than missing.
        QTest::newRow("cold only")
            << QList<double>{42.25} << QList<double>{3.04}
            << "panel-open cold 42.2 ms · warm median 0.0 ms · p95 0.0 ms (n=0)\n"
               "work before orderFront: cold 3.0 ms · warm median 0.0 ms · p95 0.0 ms\nsamples: 42.2"
            << "cold 42.2 ms · warm median 0.0 ms · p95 0.0 ms (n=0)\nsamples: 42.2\n";
        // The warm openings sorted are 10, 20, 30, 50: the median is the lower of the middle pair,
        // 20, not their mean of 25, and p95 is the largest. The samples keep the order they were
        // taken in.
        QTest::newRow("cold and four warm")
            << QList<double>{80, 30, 10, 50, 20} << QList<double>{9, 2, 1, 4, 3}
            << "panel-open cold 80.0 ms · warm median 20.0 ms · p95 50.0 ms (n=4)\n"
               "work before orderFront: cold 9.0 ms · warm median 2.0 ms · p95 4.0 ms\n"
               "samples: 80.0 30.0 10.0 50.0 20.0"
            << "cold 80.0 ms · warm median 20.0 ms · p95 50.0 ms (n=4)\nsamples: 80.0 30.0 10.0 50.0 20.0\n";
    }
    void report()
    {
        QFETCH(QList<double>, openings);
        QFETCH(QList<double>, work);
        QFETCH(QString, printed);
        QFETCH(QString, file);
        const PanelMeasure::Report made = PanelMeasure::report(openings, work);
        QCOMPARE(made.printed, printed);
        QCOMPARE(made.file, file);
    }

    void frameNames_data()
    {
        QTest::addColumn<QString>("shot");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("name");
        QTest::newRow("first frame") << "linux-1-first-open" << 0 << "linux-1-first-open-0000ms.png";
        QTest::newRow("hundred") << "linux-2-reading-fixing" << 100 << "linux-2-reading-fixing-0100ms.png";
        QTest::newRow("second") << "linux-2-reading-fixing" << 1000 << "linux-2-reading-fixing-1000ms.png";
        // Four is the least number of digits, not a fixed width, so 12345 is kept whole.
        QTest::newRow("more than four digits") << "s" << 12345 << "s-12345ms.png";
    }
    void frameNames()
    {
        QFETCH(QString, shot);
        QFETCH(int, offset);
        QFETCH(QString, name);
        QCOMPARE(PanelMeasure::frameFileName(shot, offset), name);
    }

    // An opening that never reaches the screen is given up on after the limit.
    void firstFrameWaitHasALimit_data()
    {
        QTest::addColumn<bool>("frameComes");
        QTest::addColumn<std::optional<double>>("expected");
        QTest::newRow("frame comes") << true << std::optional<double>(250);
        QTest::newRow("frame never comes") << false << std::optional<double>();
    }
    void firstFrameWaitHasALimit()
    {
        QFETCH(bool, frameComes);
        QFETCH(std::optional<double>, expected);
        PanelTiming::resetForTesting();
        double seconds = 10;
        PanelTiming::setClockForTesting([&seconds] { return seconds; });
        std::function<void()> open = [&] {
            PanelTiming::beginTiming();
            if (!frameComes)
                return;
            // The clock goes from 10 to 10.25 seconds, which gives the 250 ms expected. No real
            // time passes, so a result above the 100 ms limit still counts.
            seconds += 0.25;
            PanelTiming::endTiming();
        };
        // The outer optional belongs to AsyncTest::run and must hold a value; the inner one is the
        // measurement, empty when the frame never came.
        const std::optional<std::optional<double>> ms =
            AsyncTest::run(PanelMeasure::firstFrame(open, std::chrono::milliseconds(100)));
        // The clock lambda refers to the local seconds, and a failed QVERIFY returns at once, so
        // the clock is taken out before the first check.
        PanelTiming::setClockForTesting({});
        QVERIFY(ms);
        QCOMPARE(*ms, expected);
        PanelTiming::resetForTesting();
    }

    void demoHistorySpansNinetyDays()
    {
        const QDateTime now(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::utc());
        std::unique_ptr<ModelContainer> container = makeModelContainer(true);
        PanelMeasure::seedDemoStore(container->mainContext(), now);
        // Seeding has to save its own work; events left pending would show here.
        QVERIFY(!container->mainContext().hasChanges());

        const QList<std::shared_ptr<CheckEvent>> events = container->mainContext().fetchAll<CheckEvent>();
        QCOMPARE(events.size(), 3000);
        int say = 0;
        QDateTime oldest = now;
        for (const auto &event : events) {
            say += event->modeRaw == QStringLiteral("say");
            oldest = std::min(oldest, event->date);
            QCOMPARE(event->sourceApp, std::optional<QString>(QStringLiteral("Slack")));
            QCOMPARE(event->wrong, std::optional<QString>(QStringLiteral("want go")));
        }
        QCOMPARE(say, 600);
        // Ninety days are 7776000 seconds; the further 21400 are 5 h 56 min 40 s.
        QCOMPARE(oldest.secsTo(now), 7797400);
    }
};

FEXLO_TEST(PanelMeasureTest)
#include "PanelMeasureTest.moc"
