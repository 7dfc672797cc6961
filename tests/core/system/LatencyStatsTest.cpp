/*
 * Checks the figures and text lines of a latency report: percentiles, the split into one cold
 * sample and the warm rest, and a Markdown table of phase medians. The texts are compared in full,
 * so rounding, dashes and separators are part of what is fixed here. Sums are made for each run
 * first, and the table then takes the median of each column by the same lower-middle rule that
 * percentile() follows.
 */
#include "core/system/LatencyStats.h"
#include "core/system/PhaseTable.h"
#include "core/system/PrintfFormat.h"
#include "tests/support/TestRegistry.h"

#include <clocale>
#include <limits>

Q_DECLARE_METATYPE(PhaseRun)

class LatencyStatsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void percentile_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<double>("p");
        QTest::addColumn<double>("result");
        // The lists are not in ascending order, so percentile() has to sort for itself.
        const QList<double> four{40, 10, 30, 20};
        QList<double> twenty;
        for (int i = 20; i >= 1; --i)
            twenty.append(i);
        QList<double> ten;
        for (int i = 1; i <= 10; ++i)
            ten.append(i * 10);
        QTest::newRow("empty median") << QList<double>() << 0.5 << 0.0;
        QTest::newRow("empty p95") << QList<double>() << 0.95 << 0.0;
        QTest::newRow("one value, p 0") << QList<double>{7.5} << 0.0 << 7.5;
        QTest::newRow("one value, median") << QList<double>{7.5} << 0.5 << 7.5;
        QTest::newRow("one value, p 1") << QList<double>{7.5} << 1.0 << 7.5;
        // The result is a value from the list, not a mean of two. The rank is p times the count,
        // rounded up: 0.5 * 4 = 2 gives the second smallest, 20.
        QTest::newRow("even count: lower middle") << four << 0.5 << 20.0;
        QTest::newRow("odd count median") << QList<double>{5, 1, 3} << 0.5 << 3.0;
        QTest::newRow("p0 is the smallest") << four << 0.0 << 10.0;
        QTest::newRow("p95 of 20 is the 19th") << twenty << 0.95 << 19.0;
        // 0.95 * 10 = 9.5 rounds up to rank 10, the largest value. With 20 values the rank is
        // exactly 19.
        QTest::newRow("p95 of 10 is the largest") << ten << 0.95 << 100.0;
        QTest::newRow("p above 1 clamps") << four << 3.0 << 40.0;
        QTest::newRow("negative p clamps") << four << -1.0 << 10.0;
        // NaN is treated like a p that is too low and gives the smallest value.
        QTest::newRow("not a number clamps") << four << std::numeric_limits<double>::quiet_NaN() << 10.0;
    }

    void percentile()
    {
        QFETCH(QList<double>, values);
        QFETCH(double, p);
        QFETCH(double, result);
        QCOMPARE(LatencyStats::percentile(values, p), result);
    }

    void stats_data()
    {
        QTest::addColumn<QList<double>>("samples");
        QTest::addColumn<double>("cold");
        QTest::addColumn<QList<double>>("warm");
        QTest::addColumn<QString>("line");
        // The first sample is the cold one and the other four are warm. Their median has rank 2,
        // which is 30, and p95 has rank 3.8 rounded up to 4, which is 50.
        QTest::newRow("five samples") << QList<double>{10, 20, 30, 40, 50} << 10.0 << QList<double>{20, 30, 40, 50}
                                      << "cold 10.0 ms · warm median 30.0 ms · p95 50.0 ms (n=4)";
        // Cold means first in time, not slowest, so the samples must keep their order. Sorting for
        // the percentiles must not change the warm list.
        QTest::newRow("out of order keeps its order") << QList<double>{90, 50, 20, 40, 30} << 90.0
                                                      << QList<double>{50, 20, 40, 30}
                                                      << "cold 90.0 ms · warm median 30.0 ms · p95 50.0 ms (n=4)";
        QTest::newRow("one sample") << QList<double>{12.34} << 12.34 << QList<double>()
                                    << "cold 12.3 ms · warm median 0.0 ms · p95 0.0 ms (n=0)";
        QTest::newRow("no samples") << QList<double>() << 0.0 << QList<double>()
                                    << "cold 0.0 ms · warm median 0.0 ms · p95 0.0 ms (n=0)";
        // The nine warm values put the median at rank 5 and p95 at rank 9, which is 9.25. That is
        // an exact half in binary and prints as 9.2, the even digit.
        QTest::newRow("ten samples count nine") << QList<double>{100, 1, 2, 3, 4, 5, 6, 7, 8, 9.25} << 100.0
                                                << QList<double>{1, 2, 3, 4, 5, 6, 7, 8, 9.25}
                                                << "cold 100.0 ms · warm median 5.0 ms · p95 9.2 ms (n=9)";
    }

    void stats()
    {
        QFETCH(QList<double>, samples);
        QFETCH(double, cold);
        QFETCH(QList<double>, warm);
        QFETCH(QString, line);
        const LatencyStats stats(samples);
        QCOMPARE(stats.cold(), cold);
        QCOMPARE(stats.warm(), warm);
        QCOMPARE(stats.line(), line);
        QCOMPARE(stats, LatencyStats(samples));
    }

    void lineIgnoresTheUsersLocale()
    {
        // setlocale() may reuse the buffer it returns, so the name is copied before the next call.
        const QByteArray previous = std::setlocale(LC_NUMERIC, nullptr);
        // A locale with a decimal comma, where the machine has one.
        const bool switched = std::setlocale(LC_NUMERIC, "tr_TR.UTF-8") || std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
        const QString line = LatencyStats({1.5, 2.25}).line();
        // The locale is restored before the comparison, because a failing QCOMPARE leaves the
        // function at once and later tests would run in the changed locale.
        std::setlocale(LC_NUMERIC, previous.constData());
        QCOMPARE(line, QString("cold 1.5 ms · warm median 2.2 ms · p95 2.2 ms (n=1)"));
        if (!switched)
            qInfo("no decimal-comma locale installed; checked in the C locale only");
    }

    void phaseRunSums()
    {
        const PhaseRun textOnly{.firstToken = 300, .rest = 700};
        QCOMPARE(textOnly.toFirstWord(), 300.0);
        QCOMPARE(textOnly.total(), 1000.0);
        // The time to the first word is 120 + 400 + 300 + 5 = 825, and the rest of 700 makes the
        // total 1525. Phases left unset count as 0 in these sums.
        const PhaseRun spoken{.upload = 120, .whisper = 400, .firstToken = 300, .rest = 700, .gap = 5};
        QCOMPARE(spoken.toFirstWord(), 825.0);
        QCOMPARE(spoken.total(), 1525.0);
        QVERIFY(textOnly != spoken);
        QCOMPARE(textOnly, (PhaseRun{.upload = std::nullopt, .firstToken = 300, .rest = 700}));
    }

    void header()
    {
        const QString header = PhaseTable::header();
        // The size is in UTF-8 bytes. Each of the two arrows takes three bytes, so the QString
        // itself has only 152 units, including the line feed between the two rows.
        QCOMPARE(header.toUtf8().size(), 156);
        QCOMPARE(header.split('\n'),
            QStringList({"| run | n | upload + network | whisper | → fix request | first word | rest of fix | release → first word | total |",
                "|---|---|---|---|---|---|---|---|---|"}));
    }

    void row_data()
    {
        QTest::addColumn<QList<PhaseRun>>("runs");
        QTest::addColumn<QString>("row");
        // A dash means that no run has a value for the column, which differs from a measured 0.
        QTest::newRow("no runs") << QList<PhaseRun>() << "| short | 0 | — | — | — | — | — | — | — |";
        QTest::newRow("text only") << QList<PhaseRun>{{.firstToken = 300, .rest = 700}, {.firstToken = 320, .rest = 880, .gap = 2}}
                                   << "| short | 2 | — | — | 0 | 300 | 700 | 300 | 1000 |";
        // The first-word column is the median of the sums 810, 882 and 816, so it shows 816.
        // Adding up the medians of the phases would give 836.
        QTest::newRow("spoken") << QList<PhaseRun>{{.upload = 100, .whisper = 400, .firstToken = 300, .rest = 700, .gap = 10},
                                       {.upload = 140, .whisper = 420, .firstToken = 310, .rest = 650, .gap = 12},
                                       {.upload = 120, .whisper = 380, .firstToken = 305, .rest = 690, .gap = 11}}
                                << "| short | 3 | 120 | 400 | 11 | 305 | 690 | 816 | 1510 |";
        // The upload median uses only the run that has one, while n still counts both. The sums to
        // the first word are 91 and 1, and the lower middle is 1.
        QTest::newRow("some runs without upload") << QList<PhaseRun>{{.upload = 90, .firstToken = 1, .rest = 1}, {.firstToken = 1, .rest = 1}}
                                                  << "| short | 2 | 90 | — | 0 | 1 | 1 | 1 | 2 |";
        // 2.5 becomes 2 and 3.5 becomes 4. The total is rounded from the exact sum, not from the
        // rounded cells.
        QTest::newRow("halves go to even") << QList<PhaseRun>{{.firstToken = 2.5, .rest = 3.5}}
                                           << "| short | 1 | — | — | 0 | 2 | 4 | 2 | 6 |";
    }

    void row()
    {
        QFETCH(QList<PhaseRun>, runs);
        QFETCH(QString, row);
        QCOMPARE(PhaseTable::row("short", runs), row);
    }
};

FEXLO_TEST(LatencyStatsTest)
#include "LatencyStatsTest.moc"
