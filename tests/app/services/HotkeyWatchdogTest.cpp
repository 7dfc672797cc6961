/*
 * Tests the watchdog that finds dead global hotkeys and grabs them again. Rig binds the shortcuts
 * to a fake grabber and puts a watchdog over them; a test then calls start(), spoils the grabber
 * or emits a system event, moves the fake clock, and reads the log and rearmCount(). The timer
 * check after 120 s re-arms when a hotkey is dead, while a wake event re-arms after 1.5 s even if
 * all are alive. An open menu holds back both.
 */
#include "app/platform/SystemEvents.h"
#include "app/platform/fake/FakeHotkeyGrabber.h"
#include "app/platform/fake/FakeTrustCheck.h"
#include "app/services/GlobalShortcuts.h"
#include "app/services/HotkeyWatchdog.h"
#include "tests/support/FakeClock.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempSettings.h"
#include "tests/support/TestRegistry.h"

#include <QMenu>
#include <QSettings>

namespace {

using namespace std::chrono_literals;
// The log category of the watchdog's start, timer and wake lines, by which the tests filter what
// they compare.
const QString wake = QStringLiteral("ai.tessolt.fexlo.mac.wake");
const QKeyCombination ctrlShiftD(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_D);
const QKeyCombination ctrlAltY(Qt::ControlModifier | Qt::AltModifier, Qt::Key_Y);

// The shortcuts as bound at launch, with their watchdog.
struct Rig
{
    // The member order matters: the temporary location comes before the settings, and what the
    // shortcuts and the watchdog are built on comes before them, so it is also destroyed after
    // them.
    TempSettings temp;
    QSettings settings;
    FakeHotkeyGrabber grabber;
    SystemEvents events;
    FakeTrustCheck trust;
    FakeClock clock;
    GlobalShortcuts shortcuts{grabber, settings};
    std::unique_ptr<HotkeyWatchdog> watchdog;
    // The menu test reads this through the Rig, so a test can change the answer while the watchdog
    // runs.
    bool menuOpen = false;

    explicit Rig(bool withCheckShortcut)
    {
        if (withCheckShortcut)
            shortcuts.setShortcut(ShortcutName::checkText, suggestedCheckShortcut);
        // The handlers do nothing but are needed, since a name without one is not registered and
        // would give the watchdog nothing to look after.
        shortcuts.onKeyDown(ShortcutName::checkText, [] {});
        shortcuts.onKeyDown(ShortcutName::translateText, [] {});
        watchdog = std::make_unique<HotkeyWatchdog>(shortcuts, grabber, events, trust, clock,
                                                    QStringList{ShortcutName::checkText, ShortcutName::translateText});
        watchdog->setMenuTest([this] { return menuOpen; });
    }
    ~Rig()
    {
        watchdog.reset();
        QCoreApplication::processEvents(); // let the cancelled waits finish before the clock goes
    }
    void advance(std::chrono::milliseconds by)
    {
        clock.advance(by);
        // Two rounds, so that work posted while the first one runs is handled as well.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
};

} // namespace

class HotkeyWatchdogTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startLineListsNamesWithACombination_data()
    {
        QTest::addColumn<bool>("withCheck");
        QTest::addColumn<QString>("line");
        QTest::newRow("both") << true << "watchdog started: checkText=ok translateText=ok";
        QTest::newRow("no check shortcut") << false << "watchdog started: translateText=ok";
    }
    void startLineListsNamesWithACombination()
    {
        QFETCH(bool, withCheck);
        QFETCH(QString, line);
        Rig rig(withCheck);
        LogCapture log;
        rig.watchdog->start();
        QCOMPARE(log.texts(wake), QStringList{line});
        // The start only reports the state of the names and does not count as a re-arm.
        QCOMPARE(rig.watchdog->rearmCount(), 0);
    }

    void timerCheckWithEverythingAliveIsSilent()
    {
        Rig rig(true);
        rig.watchdog->start();
        // Begins after start(), so that the start line is not among the texts checked below.
        LogCapture log;
        rig.advance(120s);
        rig.advance(120s);
        QVERIFY(log.texts(wake).isEmpty());
        QCOMPARE(rig.watchdog->rearmCount(), 0);
    }

    void deadHotkeysAreReportedAndRearmed()
    {
        Rig rig(true);
        rig.watchdog->start();
        // Set on the grabber behind the back of GlobalShortcuts, so the watchdog has to find the
        // loss by asking the grabber.
        rig.grabber.lost = {ctrlAltY.toCombined(), ctrlShiftD.toCombined()};
        LogCapture log;
        // 119 s is one second short of the check and must be silent; the next second makes 120 s
        // and brings both lines.
        rig.advance(119s);
        QVERIFY(log.texts(wake).isEmpty());
        rig.advance(1s);
        QCOMPARE(log.texts(wake), (QStringList{QStringLiteral("hotkey dead after timer: checkText,translateText; re-arming"),
                                                QStringLiteral("hotkeys re-armed (timer): checkText=ok translateText=ok")}));
        QCOMPARE(log.lines().first().type, QtCriticalMsg);
        // Two dead names give one re-arm: the count goes by runs, not by names.
        QCOMPARE(rig.watchdog->rearmCount(), 1);
        QVERIFY(rig.shortcuts.isRegistered(ShortcutName::checkText));
    }

    void rearmThatCannotGrabSaysDead()
    {
        Rig rig(true);
        rig.watchdog->start();
        rig.grabber.lost = {ctrlAltY.toCombined()};
        rig.grabber.taken = {ctrlAltY.toCombined()}; // meanwhile another application took it
        LogCapture log;
        rig.advance(120s);
        // The result line names both shortcuts although one was lost, and a grab that fails again
        // is told as DEAD instead of being passed over.
        QCOMPARE(log.texts(wake), (QStringList{QStringLiteral("hotkey dead after timer: checkText; re-arming"),
                                                QStringLiteral("hotkeys re-armed (timer): checkText=DEAD translateText=ok")}));
        QVERIFY(!rig.shortcuts.isRegistered(ShortcutName::checkText));
    }

    void wakeForcesARearm_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::newRow("sleep ended") << "didWake";
        QTest::newRow("screens") << "screensDidWake";
        QTest::newRow("session") << "sessionDidBecomeActive";
    }
    void wakeForcesARearm()
    {
        QFETCH(QString, reason);
        Rig rig(true);
        rig.watchdog->start();
        // Missing trust is only noted in the wake line; the re-arm below must happen all the same.
        rig.trust.trusted = false;
        LogCapture log;
        if (reason == QLatin1String("didWake"))
            Q_EMIT rig.events.didWake();
        else if (reason == QLatin1String("screensDidWake"))
            Q_EMIT rig.events.screensDidWake();
        else
            Q_EMIT rig.events.sessionDidBecomeActive();
        // Written at once, before the clock has moved.
        QCOMPARE(log.texts(wake), QStringList{QStringLiteral("wake path: %1 accessibility=not trusted").arg(reason)});
        // 1499 ms is just short of the delay, and one more millisecond makes the 1500 ms at which
        // the re-arm comes.
        rig.advance(1499ms);
        QCOMPARE(rig.watchdog->rearmCount(), 0);
        rig.advance(1ms);
        // No hotkey was lost here, so a wake re-arms without a dead one as its cause.
        QCOMPARE(rig.watchdog->rearmCount(), 1);
        QCOMPARE(log.texts(wake).last(),
                 QStringLiteral("hotkeys re-armed (%1): checkText=ok translateText=ok").arg(reason));
    }

    void twoWakesGiveTwoChecksAndSleepIsLogged()
    {
        Rig rig(true);
        rig.watchdog->start();
        LogCapture log;
        Q_EMIT rig.events.willSleep();
        Q_EMIT rig.events.didWake();
        Q_EMIT rig.events.didWake();
        rig.advance(1500ms);
        // The two wakes at the same moment each keep their own wait and are not merged; going to
        // sleep adds no re-arm.
        QCOMPARE(rig.watchdog->rearmCount(), 2);
        QCOMPARE(log.texts(wake).first(), QStringLiteral("wake path: will sleep"));
    }

    void openMenuSkipsEveryCheck()
    {
        Rig rig(true);
        rig.watchdog->start();
        rig.menuOpen = true;
        rig.grabber.lost = {ctrlAltY.toCombined()};
        LogCapture log;
        Q_EMIT rig.events.didWake();
        // 120 s covers both the check due 1.5 s after the wake and the first timer check. Both are
        // skipped, though checkText is lost.
        rig.advance(120s);
        QCOMPARE(log.texts(wake), QStringList{QStringLiteral("wake path: didWake accessibility=trusted")});
        QCOMPARE(rig.watchdog->rearmCount(), 0);
    }

    // A paused check shortcut is neither probed nor grabbed again by a re-arm: its keys
    // must reach the frontmost application until the pause ends.
    void rearmLeavesAPausedShortcutReleased_data()
    {
        QTest::addColumn<bool>("paused");
        QTest::newRow("paused") << true;
        QTest::newRow("not paused") << false;
    }
    void rearmLeavesAPausedShortcutReleased()
    {
        QFETCH(bool, paused);
        Rig rig(true);
        rig.watchdog->start();
        if (paused)
            rig.shortcuts.disable({ShortcutName::checkText});
        LogCapture log;
        rig.advance(120s);
        // A released shortcut must not be taken for a dead one, so the timer check has nothing to
        // say in either row.
        QVERIFY(log.texts(wake).isEmpty());
        Q_EMIT rig.events.didWake();
        rig.advance(1500ms);
        QCOMPARE(rig.watchdog->rearmCount(), 1);
        QCOMPARE(rig.shortcuts.isRegistered(ShortcutName::checkText), !paused);
        // Asks the grabber as well, since the keys themselves must be free, not just the record in
        // GlobalShortcuts.
        QCOMPARE(rig.grabber.isHeld(ctrlAltY), !paused);
        QVERIFY(rig.shortcuts.isRegistered(ShortcutName::translateText));
        // Ends the pause in the first row and changes nothing in the second; both must end up
        // registered.
        rig.shortcuts.enable({ShortcutName::checkText});
        QVERIFY(rig.shortcuts.isRegistered(ShortcutName::checkText));
    }

    void realMenuCountsAsOpen()
    {
        Rig rig(true);
        // An empty function takes away the Rig's own test, so the watchdog has to look for a real
        // popup.
        rig.watchdog->setMenuTest({});
        QVERIFY(!rig.watchdog->menuIsOpen());
        QMenu menu;
        menu.addAction(QStringLiteral("Quit"));
        menu.popup(QPoint(10, 10));
        QVERIFY(rig.watchdog->menuIsOpen());
        menu.hide();
        QVERIFY(!rig.watchdog->menuIsOpen());
    }
};

FEXLO_TEST(HotkeyWatchdogTest)
#include "HotkeyWatchdogTest.moc"
