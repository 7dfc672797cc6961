/*
 * Checks the learning settings pane, above all how its reminder switch and hour drive a real
 * DrillReminder. A change made in the pane is stored and starts a reminder run, which asks the
 * fake notification service whether it is available and then arms, removes or fails. The run
 * finishes later, so settle() waits for reminderSettled before a test looks at the pending time or
 * the footer. The last test holds the service's answers back to make runs overlap.
 */
#include "app/settings/LearningPaneModel.h"
#include "tests/app/settings/SettingsFixture.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/TestRegistry.h"

#include <QSignalSpy>

namespace {

// The footer in normal operation, also shown while the reminder is off. The two texts below
// replace it when a run fails.
const QString ordinaryFooter =
    QStringLiteral("3 sentences a day from your own messages. One reminder, only when sentences are waiting.");
const QString noServiceFooter =
    QStringLiteral("No notification service is running, so Quendix can't show the reminder.");
const QString invalidHourFooter =
    QStringLiteral("The reminder could not be set: its hour must be from 0 to 23. Choose one above.");

// Does `change` and waits until the reminder run it started has settled.
bool settle(LearningPaneModel &pane, const std::function<void()> &change)
{
    // The spy must exist before the change is made, because a run may settle while `change` is
    // still executing. The count is kept, so a signal that came early is found by the wait.
    QSignalSpy settled(&pane, &LearningPaneModel::reminderSettled);
    change();
    return AsyncTest::waitUntil([&] { return settled.count() >= 1; });
}

} // namespace

class LearningPaneModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void levelAndExplanationLanguageAreStored()
    {
        SettingsFixture f;
        LearningPaneModel pane(f.prefs, *f.standard, &f.reminder);
        // The last label belongs to index 4, the index that is stored as C1 below.
        QCOMPARE(pane.levelLabels().last(), QStringLiteral("C1 · Advanced"));
        pane.setLevelIndex(4);
        QCOMPARE(f.stored(QStringLiteral("level")).toString(), QStringLiteral("C1"));
        QCOMPARE(pane.levelIndex(), 4);
        pane.chooseExplain(false);
        QCOMPARE(f.stored(QStringLiteral("explainIn")).toString(), QStringLiteral("en"));
        // Stored beside the language itself, so an explicit choice can be told apart from a value
        // that was never chosen.
        QCOMPARE(f.stored(QStringLiteral("explainInChosen")).toString(), QStringLiteral("true"));
        pane.chooseExplain(true);
        QCOMPARE(f.stored(QStringLiteral("explainIn")).toString(), QStringLiteral("tr"));
    }

    void hourOptions_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("index");
        // The index is the hour minus 7: 20 gives 13 and 23 gives 16. The hours 7 to 23 make the
        // 17 labels checked below.
        QTest::newRow("default 20") << 20 << 13;
        QTest::newRow("first") << 7 << 0;
        QTest::newRow("last") << 23 << 16;
        // A stored hour with no matching row gives -1, so nothing is selected. It is neither moved
        // to the nearest option nor confused with row 0.
        QTest::newRow("before the options") << 5 << -1;
        QTest::newRow("not an hour") << 31 << -1;
    }
    void hourOptions()
    {
        QFETCH(int, stored);
        QFETCH(int, index);
        SettingsFixture f;
        f.prefs.setDrillReminderHour(stored);
        LearningPaneModel pane(f.prefs, *f.standard, &f.reminder);
        QCOMPARE(pane.hourLabels().size(), 17);
        QCOMPARE(pane.hourLabels().first(), QStringLiteral("07:00"));
        QCOMPARE(pane.hourLabels().last(), QStringLiteral("23:00"));
        QCOMPARE(pane.hourIndex(), index);
    }

    void openingThePaneArmsNothing()
    {
        SettingsFixture f;
        // Writes the switch straight into the settings, as an earlier session would have left it,
        // and so starts no run.
        f.standard->setValue(DrillReminder::onKey, true);
        LearningPaneModel pane(f.prefs, *f.standard, &f.reminder);
        QVERIFY(pane.reminderOn());
        // Lets queued work run first. Without this, a run that the constructor had merely queued
        // would go unseen by the checks below.
        QCoreApplication::processEvents();
        QCOMPARE(f.notifications.asks, 0);
        QVERIFY(!f.reminder.pendingAt());
    }

    void reminderSwitch_data()
    {
        QTest::addColumn<bool>("available");
        QTest::addColumn<int>("storedHour");
        QTest::addColumn<QDateTime>("pendingAt"); // invalid: nothing armed
        QTest::addColumn<QString>("footer");
        // The fixture's clock stands on 2 March 2026 between 08:00 and 20:00, so hour 20 falls on
        // the same day and hour 8 on the next.
        const QDateTime today8pm(QDate(2026, 3, 2), QTime(20, 0), QTimeZone::utc());
        QTest::newRow("on at the default hour") << true << 20 << today8pm << ordinaryFooter;
        QTest::newRow("an hour already past today")
            << true << 8 << QDateTime(QDate(2026, 3, 3), QTime(8, 0), QTimeZone::utc()) << ordinaryFooter;
        // Zero is a valid hour and must not be taken for "not set". Midnight of 2 March has
        // already passed, so the reminder goes to 00:00 on 3 March.
        QTest::newRow("midnight is an hour too")
            << true << 0 << QDateTime(QDate(2026, 3, 3), QTime(0, 0), QTimeZone::utc()) << ordinaryFooter;
        QTest::newRow("no notification service") << false << 20 << QDateTime() << noServiceFooter;
        // This row and the next sit just outside the valid range 0 to 23, one on each side.
        // Neither may arm anything or be wrapped to another hour.
        QTest::newRow("stored hour 24") << true << 24 << QDateTime() << invalidHourFooter;
        QTest::newRow("stored hour -1") << true << -1 << QDateTime() << invalidHourFooter;
    }
    void reminderSwitch()
    {
        QFETCH(bool, available);
        QFETCH(int, storedHour);
        QFETCH(QDateTime, pendingAt);
        QFETCH(QString, footer);
        SettingsFixture f;
        f.notifications.available = available;
        f.prefs.setDrillReminderHour(storedHour);
        LearningPaneModel pane(f.prefs, *f.standard, &f.reminder);
        // Before the first run there is no failure to report, even when the stored hour is already
        // invalid.
        QCOMPARE(pane.drillFooter(), ordinaryFooter);
        QVERIFY(settle(pane, [&] { pane.setReminderOn(true); }));
        QVERIFY(pane.reminderOn()); // the switch stays on, also when arming failed
        QCOMPARE(f.standard->value(DrillReminder::onKey).toString(), QStringLiteral("true"));
        // An invalid QDateTime stands for nothing pending, so one comparison serves the armed rows
        // and the failed ones.
        QCOMPARE(f.reminder.pendingAt().value_or(QDateTime()), pendingAt);
        if (pendingAt.isValid())
            QCOMPARE(*f.reminder.pendingHour(), qint64(storedHour));
        QCOMPARE(pane.drillFooter(), footer);

        // Turning the switch off is a run of its own that has to settle. It removes the pending
        // reminder and clears the footer of an earlier failure as well.
        QVERIFY(settle(pane, [&] { pane.setReminderOn(false); }));
        QVERIFY(!f.reminder.pendingAt());
        QCOMPARE(pane.drillFooter(), ordinaryFooter);
    }

    // The footer of each way the last reminder run ended: only the two failures change it.
    void footerOfEachOutcome_data()
    {
        QTest::addColumn<int>("outcome"); // -1: no run yet
        QTest::addColumn<QString>("footer");
        using Outcome = DrillReminder::Outcome;
        QTest::newRow("never run") << -1 << ordinaryFooter;
        QTest::newRow("armed") << int(Outcome::armed) << ordinaryFooter;
        QTest::newRow("removed") << int(Outcome::removed) << ordinaryFooter;
        QTest::newRow("superseded") << int(Outcome::superseded) << ordinaryFooter;
        QTest::newRow("no notification service") << int(Outcome::unavailable) << noServiceFooter;
        QTest::newRow("an hour outside 0 to 23") << int(Outcome::invalidHour) << invalidHourFooter;
    }
    void footerOfEachOutcome()
    {
        QFETCH(int, outcome);
        QFETCH(QString, footer);
        // The column holds plain numbers so that -1 can stand for no run at all; any other value
        // is turned back into its Outcome.
        const auto failure = outcome < 0 ? std::nullopt : std::optional(DrillReminder::Outcome(outcome));
        QCOMPARE(LearningPaneModel::drillFooter(failure), footer);
    }

    void aNewHourReplacesTheReminder()
    {
        SettingsFixture f;
        LearningPaneModel pane(f.prefs, *f.standard, &f.reminder);
        QVERIFY(settle(pane, [&] { pane.setReminderOn(true); }));
        // Row 1 is 7 + 1 = 8 o'clock. That hour is past on the fixture's day, so the reminder
        // moves from 20:00 on 2 March to 08:00 on 3 March, and the old time is gone.
        QVERIFY(settle(pane, [&] { pane.setHourIndex(1); })); // 08:00
        QCOMPARE(f.stored(QStringLiteral("drillReminderHour")).toString(), QStringLiteral("8"));
        QCOMPARE(f.reminder.pendingHour(), std::optional<qint64>(8));
        QCOMPARE(*f.reminder.pendingAt(), QDateTime(QDate(2026, 3, 3), QTime(8, 0), QTimeZone::utc()));
    }

    void theHourCannotChangeWhileTheSwitchIsOff()
    {
        SettingsFixture f;
        LearningPaneModel pane(f.prefs, *f.standard, &f.reminder);
        // With the switch off, the call must be ignored completely: the stored hour stays 20 and
        // the notification service is not asked.
        pane.setHourIndex(1);
        QCOMPARE(f.prefs.drillReminderHour(), qint64(20));
        QCOMPARE(f.notifications.asks, 0);
    }

    // Runs that overlap: only the newest one arms, whatever order the answers come in.
    void overlappingRunsLeaveTheNewestOne_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("pendingHour"); // -1: nothing armed
        QTest::newRow("on then quickly off") << "on off" << -1;
        QTest::newRow("off, on, off") << "on off on off" << -1;
        // Hour 8 is overtaken by hour 9 before its answer arrives, so a late answer for 8 must not
        // replace 9.
        QTest::newRow("two quick hour changes") << "on 8 9" << 9;
        QTest::newRow("hour change then off") << "on 8 off" << -1;
    }
    void overlappingRunsLeaveTheNewestOne()
    {
        QFETCH(QString, steps);
        QFETCH(int, pendingHour);
        SettingsFixture f;
        // Questions to the notification service now stay unanswered until release(), which keeps
        // the runs open while the later steps are made.
        f.notifications.holdAsks = true;
        LearningPaneModel pane(f.prefs, *f.standard, &f.reminder);
        // Plays the words in order with no wait between them. A number is an hour and becomes a
        // row index: "on 8 9" turns the switch on, then picks rows 1 and 2.
        for (const QString &step : steps.split(QLatin1Char(' '))) {
            if (step == QLatin1String("on") || step == QLatin1String("off"))
                pane.setReminderOn(step == QLatin1String("on"));
            else
                pane.setHourIndex(step.toInt() - LearningPaneModel::firstHour);
        }
        // Proves that at least one run was really waiting; otherwise the test would pass without
        // any overlap.
        QVERIFY(f.notifications.heldAsks() >= 1);
        f.notifications.release();
        QVERIFY(AsyncTest::waitUntil([&] { return f.notifications.heldAsks() == 0; }));
        QCoreApplication::processEvents();
        // Gives overtaken runs time to finish after their answers. One that armed wrongly would do
        // so here, before the pending hour is read.
        QTest::qWait(20);
        if (pendingHour < 0)
            QVERIFY(!f.reminder.pendingAt());
        else
            QCOMPARE(f.reminder.pendingHour(), std::optional<qint64>(pendingHour));
        // Being overtaken by a newer run is not a failure, so the footer must not change.
        QCOMPARE(pane.drillFooter(), ordinaryFooter);
    }
};

FEXLO_TEST(LearningPaneModelTest)
#include "LearningPaneModelTest.moc"
