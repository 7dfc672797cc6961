/*
 * Checks the text a loader shows while it waits, and the opacity of its pulse, without any real
 * waiting. Two numbers kept in the test object act as the clocks: init() installs functions that
 * read them, a test adds seconds to one and calls tick() by hand, then compares the text. The
 * stages depend on the time since the current wait began, so most tests differ in what begins a
 * new wait: a new label, a new showing, or neither.
 */
#include "app/ui/LoaderClock.h"
#include "tests/support/TestRegistry.h"

#include <QSignalSpy>

class LoaderClockTest : public QObject
{
    Q_OBJECT

    double m_now = 100;
    // init() leaves this one alone; the pulse test sets it before it builds its clock.
    double m_wall = 0;

private Q_SLOTS:
    void init()
    {
        m_now = 100;
        // The functions read the members when called, so a later "m_now +=" reaches a clock that
        // already exists.
        LoaderClock::setClocksForTesting([this] { return m_now; }, [this] { return m_wall; });
    }
    // Qt Test runs this after each row, a failed one too, so functions that hold this object are
    // not left installed.
    void cleanup() { LoaderClock::setClocksForTesting({}, {}); }

    // The text changes only at the one-second refreshes.
    void stagesAsTheWaitGrows_data()
    {
        // The rows sit on both sides of each limit: 4.9 s keeps the label and 5.0 s has left it,
        // so a limit belongs to the later stage.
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
        // Time has moved but no tick has come, so even the 12 s row must still show the label
        // here.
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
        // 4 s after the new label but 17 s after the clock was made: counted from the old start,
        // this would read "Still working…".
        m_now += 4;
        clock.tick();
        QCOMPARE(clock.text(), QStringLiteral("Fixing…"));
    }

    // The first label counts from when the loader appeared.
    void theFirstLabelKeepsTheStart()
    {
        LoaderClock clock;
        // These 6 s pass before there is a label. No time passes after it, so only a count from
        // the clock's construction gets past 5 s.
        m_now += 6;
        clock.setLabel(QStringLiteral("Fixing…"));
        clock.tick();
        QCOMPARE(clock.text(), QStringLiteral("Almost there…"));
    }

    // A loader hidden and shown again (its window opened anew) waits afresh: its label at
    // once, and the stages counted from the new showing.
    void aLoaderShownAgainStartsOver_data()
    {
        QTest::addColumn<double>("waitedBefore");
        QTest::addColumn<double>("waitedAfter");
        QTest::addColumn<QString>("text");
        QTest::newRow("after a long wait") << 6.5 << 0.0 << "Reading from Editor…";
        QTest::newRow("4.9 s into the new wait") << 13.0 << 4.9 << "Reading from Editor…";
        QTest::newRow("5 s into the new wait") << 13.0 << 5.0 << "Almost there…";
    }
    void aLoaderShownAgainStartsOver()
    {
        QFETCH(double, waitedBefore);
        QFETCH(double, waitedAfter);
        QFETCH(QString, text);
        const QString label = QStringLiteral("Reading from Editor…");
        LoaderClock clock;
        clock.setLabel(label);
        m_now += waitedBefore;
        clock.tick();
        // The text must have left the label first, or finding the label again after the new
        // showing would prove nothing.
        QVERIFY(clock.text() != label);
        clock.setShown(false);
        // With 13 s before and 4.9 s after, a count that ran on would stand at 19.9 s, well into
        // the last stage.
        m_now += 2;
        clock.setShown(true);
        QCOMPARE(clock.text(), label);
        m_now += waitedAfter;
        clock.tick();
        QCOMPARE(clock.text(), text);
    }

    // Only a later stage of the same wait comes as an advance (which a view eases in); a
    // new label or a new showing is a new start, shown at once.
    void onlyALaterStageAdvances()
    {
        LoaderClock clock;
        clock.setLabel(QStringLiteral("Fixing…"));
        QStringList changes;
        connect(&clock, &LoaderClock::textChanged, this, [&] {
            changes.append(clock.text() + (clock.advancing() ? QStringLiteral(" (advance)") : QString()));
        });
        // The second tick at the same time adds no entry, and hiding and showing add one between
        // them. The step of 12 s goes straight from the label to the last stage, as one advance.
        m_now += 5;
        clock.tick();
        clock.tick();
        clock.setLabel(QStringLiteral("Reading from Editor…"));
        m_now += 12;
        clock.tick();
        clock.setShown(false);
        clock.setShown(true);
        QCOMPARE(changes, (QStringList{QStringLiteral("Almost there… (advance)"), QStringLiteral("Reading from Editor…"),
                                       QStringLiteral("Still working… (advance)"),
                                       QStringLiteral("Reading from Editor…")}));
        QVERIFY(!clock.advancing());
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
        // The large base is an even number of seconds, so the two-second pulse starts on it: one
        // second later is the middle at 0.5, two seconds later is full again.
        m_wall = 800000000 + seconds;
        LoaderClock clock;
        QVERIFY(qAbs(clock.pulseNow() - opacity) < 1e-9);
    }
};

FEXLO_TEST(LoaderClockTest)
#include "LoaderClockTest.moc"
