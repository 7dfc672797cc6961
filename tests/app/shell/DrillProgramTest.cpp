/*
 * Drives the running program from outside: a D-Bus call clicks its tray item, xdotool sends keys
 * and clicks, and the results are read back from the window texts the program logs. The cards are
 * written to the store file before the program starts and read from the same file at the end,
 * where they are compared with DrillScheduler run here on copies of the seeded cards. The test
 * slots form one session: Qt Test runs them as declared, and each needs the window state the one
 * before it left.
 */
#include "app/store/CheckEvent.h"
#include "app/store/ModelContainer.h"
#include "app/store/StoreQueries.h"
#include "core/learning/DrillScheduler.h"
#include "tests/app/platform/DesktopHelpers.h"
#include "tests/app/shell/ProgramRun.h"
#include "tests/app/shell/TrayWatcher.h"
#include "tests/support/TestRegistry.h"

#include <QDBusMessage>

using namespace DesktopHelpers;

namespace {

// Both titles serve twice: to find windows by name on the desktop, and to pick out a window's own
// lines in the program's log.
const QString drillTitle = QStringLiteral("Today's Drill");
const QString popoverTitle = QStringLiteral("Quendix");

} // namespace

// The popover and the drill in the running program on a private desktop, over a store
// seeded with three due mistakes and a day of checks: the tray's primary click opens the
// popover with the day's figures, Ctrl+J trades it for the drill, and the drill is
// answered by typing while the store's cards follow the scheduler.
class DrillProgramTest : public QObject
{
    Q_OBJECT

    QDBusConnection bus = QDBusConnection::sessionBus();
    // The tray of this desktop. It has to be on the bus before the program starts, so that the
    // program finds somewhere to register its item.
    TrayWatcher watcher;
    ProgramRun program;
    QString item;
    // No argument tells the program this path: it has to match the place where the program itself
    // looks below XDG_DATA_HOME.
    QString storePath;
    // One moment from which all seeded dates are counted, and the day on which the final
    // comparison still has to run.
    QDateTime seededAt;
    // The seeded cards, by original sentence.
    QHash<QString, ReviewCard> seeded;

    // The newest "window text" line for a window title.
    QString windowText(const QString &title)
    {
        // The separator at the end closes the title, so that a longer title with the same
        // beginning is not taken for this one.
        return program.newestObserved(QStringLiteral("window text: ") + title + QStringLiteral(" | "));
    }
    // Looks at the newest line on each try, so text from an earlier state no longer counts once
    // the window has logged again.
    bool waitForText(const QString &title, const QString &text)
    {
        return AsyncTest::waitUntil([&] { return windowText(title).contains(text); }, std::chrono::seconds(15));
    }
    QString failure(const QString &title) { return title + QStringLiteral(": ") + windowText(title) + QLatin1Char('\n') + program.standardError().right(3000); }

    void seed()
    {
        const Calendar calendar = Calendar::current();
        seededAt = QDateTime::currentDateTimeUtc();
        auto container = makeModelContainer(false, storePath);
        ModelContext &context = container->mainContext();
        // Each row holds the original, the corrected sentence, the wrong words and their fix. The
        // order matters: the due times below follow it, and the drill is expected to ask in this
        // order.
        const QList<std::array<QString, 4>> sentences{
            {QStringLiteral("She goed home."), QStringLiteral("She went home."), QStringLiteral("goed"), QStringLiteral("went")},
            {QStringLiteral("I am agree."), QStringLiteral("I agree."), QStringLiteral("am agree"), QStringLiteral("agree")},
            {QStringLiteral("He have a car."), QStringLiteral("He has a car."), QStringLiteral("have"), QStringLiteral("has")}};
        int hoursAgo = 3;
        for (const auto &[original, corrected, wrong, fix] : sentences) {
            auto record = std::make_shared<MistakeRecord>(original, corrected,
                                                          Mistake(wrong, fix, QStringLiteral("verb.past"),
                                                                  QStringLiteral("açıklama"), QStringLiteral("explanation")),
                                                          QStringLiteral("Mail"), std::nullopt, false,
                                                          seededAt.addDays(-1), calendar);
            // Runs 3, 2, 1 down the rows, so the cards fell due 10800, 7200 and 3600 seconds
            // before seededAt: all are due, the first one longest.
            record->due = seededAt.addSecs(-3600 * hoursAgo--);
            // Taken after `due` is set, because the replay in theStoreFollowsTheScheduler has to
            // start from the same card the program loads.
            seeded.insert(original, record->card());
            context.insert(record);
        }
        // Today: two checks and one written in the native language; yesterday one check.
        context.insert(std::make_shared<CheckEvent>(seededAt.addSecs(-60), InputMode::check, std::nullopt));
        // This counts as a check and the `say` event does not: 2 of 3 gives the 67% the popover
        // must show, and yesterday's 1 of 1 gives the 100%.
        context.insert(std::make_shared<CheckEvent>(seededAt.addSecs(-120), InputMode::mixed, std::nullopt));
        context.insert(std::make_shared<CheckEvent>(seededAt.addSecs(-180), InputMode::say, std::nullopt));
        context.insert(std::make_shared<CheckEvent>(seededAt.addDays(-1), InputMode::check, std::nullopt));
        // The program is another process and sees only what has reached the file.
        QVERIFY(context.save());
    }

    // xdotool types into whichever window has the focus, so the window is activated first, and
    // --sync waits until it is active.
    void typeInto(const QString &window, const QString &text)
    {
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
    }
    // Goes to the focused window; the caller has to know which one that is. --clearmodifiers lifts
    // held modifier keys so that they don't join the combination.
    void press(const QString &keys) { xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys}); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(bus.isConnected());
        QVERIFY(watcher.install(bus));
        QProcessEnvironment env = program.environment();
        storePath = env.value(QStringLiteral("XDG_DATA_HOME")) + QStringLiteral("/Fexlo/store.sqlite");
        QDir().mkpath(QFileInfo(storePath).path());
        seed();
        // Switches on the log category that carries the window texts, which windowText() depends
        // on.
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("ai.tessolt.fexlo.mac.observe.debug=true"));
        // Started without --in-memory, since the program has to open the seeded file on disk.
        program.start({}, env);
        QVERIFY2(AsyncTest::waitUntil([this] { return !watcher.items().isEmpty(); }, std::chrono::seconds(20)),
                 qPrintable(program.standardError()));
        item = watcher.items().first();
    }

    void cleanupTestCase()
    {
        if (program.process().state() != QProcess::NotRunning)
            program.process().kill();
    }

    void primaryClickOpensThePopoverWithTheDay()
    {
        QDBusMessage activate = QDBusMessage::createMethodCall(item, QStringLiteral("/StatusNotifierItem"),
                                                               QStringLiteral("org.kde.StatusNotifierItem"),
                                                               QStringLiteral("Activate"));
        // The two integers are the screen position of the click, as a tray would pass it.
        activate.setArguments({10, 10});
        // The reply is not looked at: the wait for the window's text decides whether the click
        // worked.
        bus.call(activate, QDBus::Block, 15000);
        QVERIFY2(waitForText(popoverTitle, QStringLiteral("67% today · down from 100%")), qPrintable(failure(popoverTitle)));
        // Read once, after the wait, so that all the pieces below have to stand in the same state
        // of the window.
        const QString texts = windowText(popoverTitle);
        for (const QString &expected : {QStringLiteral("2-day streak"), QStringLiteral("Current gap"),
                                        QStringLiteral("goed"), QStringLiteral("3 due · 2 min"),
                                        QStringLiteral("Start Today's Drill"), QStringLiteral("Top mistakes"),
                                        QStringLiteral("Quit Quendix")})
            QVERIFY2(texts.contains(expected), qPrintable(expected + QStringLiteral(" missing in: ") + texts));
        QCOMPARE(windowsNamed(popoverTitle).size(), 1);
    }

    void ctrlJTradesThePopoverForTheDrill()
    {
        // No window is named here, so the popover opened by the test before must still have the
        // focus.
        press(QStringLiteral("ctrl+j"));
        QVERIFY2(AsyncTest::waitUntil([] { return windowsNamed(drillTitle).size() == 1; }, std::chrono::seconds(15)),
                 qPrintable(failure(drillTitle)));
        // The drill may show before the popover has gone, so the closing gets a wait of its own.
        QTRY_COMPARE_WITH_TIMEOUT(windowsNamed(popoverTitle).size(), 0, 10000);
        QVERIFY2(waitForText(drillTitle, QStringLiteral("She goed home.")), qPrintable(failure(drillTitle)));
        QVERIFY(windowText(drillTitle).contains(QStringLiteral("1 of 3")));
    }

    void aDrillOfThreeAnsweredByTyping()
    {
        const QString window = windowsNamed(drillTitle).value(0);
        QVERIFY(!window.isEmpty());
        // Right, graded Good with Return.
        typeInto(window, QStringLiteral("She went home."));
        // Return has two jobs: one press submits the typed answer, the next accepts the offered
        // grade. Each press first waits for the text of the step it belongs to, or it would land
        // in the wrong one.
        press(QStringLiteral("Return"));
        QVERIFY2(waitForText(drillTitle, QStringLiteral("Correct")), qPrintable(failure(drillTitle)));
        press(QStringLiteral("Return"));
        QVERIFY2(waitForText(drillTitle, QStringLiteral("I am agree.")), qPrintable(failure(drillTitle)));

        // Wrong, graded Again with Return.
        typeInto(window, QStringLiteral("I am agree"));
        press(QStringLiteral("Return"));
        QVERIFY2(waitForText(drillTitle, QStringLiteral("Not quite")), qPrintable(failure(drillTitle)));
        press(QStringLiteral("Return"));
        QVERIFY2(waitForText(drillTitle, QStringLiteral("He have a car.")), qPrintable(failure(drillTitle)));

        // Show Answer (clicked), then Again.
        const QRect frame = windowFrame(window);
        // Clicks 40 pixels from the left edge and 26 above the bottom, where Show Answer has to
        // be; in a window 400 high that is y = 374. The position is relative to the window, so
        // moving it does no harm, but a new layout needs new numbers.
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("40"),
                 QString::number(frame.height() - 26)});
        xdotool({QStringLiteral("click"), QStringLiteral("1")});
        QVERIFY2(waitForText(drillTitle, QStringLiteral("Here it is")), qPrintable(failure(drillTitle)));
        press(QStringLiteral("Return"));

        // The missed ones come back, each after two others or at the end; right this time.
        QVERIFY2(waitForText(drillTitle, QStringLiteral("I am agree.")), qPrintable(failure(drillTitle)));
        QVERIFY(windowText(drillTitle).contains(QStringLiteral("3 of 3")));
        // Typed without the full stop that the stored correction has, and still expected to pass.
        typeInto(window, QStringLiteral("I agree"));
        press(QStringLiteral("Return"));
        QVERIFY2(waitForText(drillTitle, QStringLiteral("Correct")), qPrintable(failure(drillTitle)));
        press(QStringLiteral("Return"));
        // And the shown one last.
        QVERIFY2(waitForText(drillTitle, QStringLiteral("He have a car.")), qPrintable(failure(drillTitle)));
        typeInto(window, QStringLiteral("He has a car."));
        press(QStringLiteral("Return"));
        QVERIFY2(waitForText(drillTitle, QStringLiteral("Correct")), qPrintable(failure(drillTitle)));
        press(QStringLiteral("Return"));
        QVERIFY2(waitForText(drillTitle, QStringLiteral("Done for today")), qPrintable(failure(drillTitle)));
        // The two repeats were answered right but do not count here: only the first card was right
        // at once.
        QVERIFY(windowText(drillTitle).contains(QStringLiteral("1 of 3 right on the first try.")));
    }

    void theStoreFollowsTheScheduler()
    {
        const Calendar calendar = Calendar::current();
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // The replay below uses a later `now` than the program did when it graded. Past midnight
        // the two could give different schedules, so the comparison is made only within the same
        // day.
        if (!calendar.isSameDay(now, seededAt))
            QSKIP("the day turned during the drill");
        // Applies the grades in turn, each to the card the one before produced, beginning with the
        // seeded copy.
        auto review = [&](const QString &original, QList<Grade> grades) {
            ReviewCard card = seeded.value(original);
            for (Grade grade : grades)
                card = DrillScheduler::review(card, grade, now, calendar);
            return card;
        };
        // The grades as the drill gave them: a missed card has Again from its first round and Good
        // from its repeat.
        const QHash<QString, ReviewCard> expected{
            {QStringLiteral("She goed home."), review(QStringLiteral("She goed home."), {Grade::good})},
            {QStringLiteral("I am agree."), review(QStringLiteral("I am agree."), {Grade::again, Grade::good})},
            {QStringLiteral("He have a car."), review(QStringLiteral("He have a car."), {Grade::again, Grade::good})}};
        // Opens the file anew while the program may still be running, so the test sees what was
        // saved and not what the program holds in memory.
        auto container = makeModelContainer(false, storePath);
        const auto stored = allMistakes(container->mainContext());
        // Still three: a repeated card updates its record and adds none.
        QCOMPARE(stored.size(), 3);
        for (const auto &record : stored) {
            const ReviewCard want = expected.value(record->original);
            QVERIFY2(record->card() == want, qPrintable(record->original + QStringLiteral(": reps %1 lapses %2 interval %3 due %4")
                                                            .arg(record->reps)
                                                            .arg(record->lapses)
                                                            .arg(record->intervalDays)
                                                            .arg(record->due.toString(Qt::ISODate))));
        }
    }
};

FEXLO_TEST_X11(DrillProgramTest)
#include "DrillProgramTest.moc"
