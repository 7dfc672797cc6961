/*
 * Tests how named global shortcuts are stored, grabbed and delivered to their handlers. A
 * GlobalShortcuts object works over a fake grabber and temporary settings, and key presses are
 * simulated through the grabber. A name is registered when it has a combination and a handler, is
 * not disabled, and its keys are not taken by another application. The tests break these
 * conditions one at a time and then change them on a live shortcut.
 */
#include "app/platform/fake/FakeHotkeyGrabber.h"
#include "app/services/GlobalShortcuts.h"
#include "tests/support/LogCapture.h"
#include <QSignalSpy>
#include "tests/support/TempSettings.h"
#include "tests/support/TestRegistry.h"

#include <QSettings>

namespace {
const QKeyCombination ctrlShiftD(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_D);
// Equal to suggestedCheckShortcut but written out, so that a change of the suggestion makes
// initialCombinations() fail.
const QKeyCombination ctrlAltY(Qt::ControlModifier | Qt::AltModifier, Qt::Key_Y);
const QKeyCombination ctrlAltT(Qt::ControlModifier | Qt::AltModifier, Qt::Key_T);
} // namespace

class GlobalShortcutsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initialCombinations()
    {
        // Has to come before the QSettings object, which settles its file in the constructor.
        TempSettings temp;
        QSettings settings;
        FakeHotkeyGrabber grabber;
        GlobalShortcuts shortcuts(grabber, settings);
        // checkText has a suggested combination but starts without one, so the menu shows no keys
        // for it either.
        QCOMPARE(shortcuts.shortcut(ShortcutName::checkText), std::optional<QKeyCombination>());
        QCOMPARE(shortcuts.shortcut(ShortcutName::translateText), std::optional(ctrlShiftD));
        QCOMPARE(shortcuts.menuShortcut(ShortcutName::checkText), QKeySequence());
        QCOMPARE(shortcuts.menuShortcut(ShortcutName::translateText).toString(), QStringLiteral("Ctrl+Shift+D"));
        QCOMPARE(suggestedCheckShortcut, ctrlAltY);
        QVERIFY(!settings.contains(GlobalShortcuts::settingsKey(ShortcutName::translateText))); // initial, not stored
    }

    // The inner block ends the first objects, so the second GlobalShortcuts can know the
    // combinations from the settings alone.
    void combinationsAreKeptInTheSettings()
    {
        TempSettings temp;
        FakeHotkeyGrabber grabber;
        {
            QSettings settings;
            GlobalShortcuts shortcuts(grabber, settings);
            shortcuts.setShortcut(ShortcutName::checkText, suggestedCheckShortcut);
            shortcuts.setShortcut(ShortcutName::translateText, std::nullopt);
            QCOMPARE(settings.value(QStringLiteral("globalShortcuts/checkText")).toString(), QStringLiteral("Ctrl+Alt+Y"));
        }
        QSettings settings;
        GlobalShortcuts again(grabber, settings);
        QCOMPARE(again.shortcut(ShortcutName::checkText), std::optional(ctrlAltY));
        // Removed by the user: the initial combination does not come back.
        QCOMPARE(again.shortcut(ShortcutName::translateText), std::optional<QKeyCombination>());
        // A value that isn't a combination counts as none.
        settings.setValue(GlobalShortcuts::settingsKey(ShortcutName::checkText), QStringLiteral("Ctrl+Nonsense+"));
        // This same object gave Ctrl+Alt+Y before the value was changed behind it, so shortcut()
        // goes by the settings and not by a copy from its start.
        QCOMPARE(again.shortcut(ShortcutName::checkText), std::optional<QKeyCombination>());
    }

    // The last three rows each differ from the live row in one condition, and each of them must be
    // enough to prevent the grab.
    void registration_data()
    {
        QTest::addColumn<bool>("withHandler");
        QTest::addColumn<bool>("disabled");
        QTest::addColumn<bool>("takenElsewhere");
        QTest::addColumn<bool>("registered");
        QTest::addColumn<int>("handled");
        QTest::newRow("live") << true << false << false << true << 1;
        QTest::newRow("no handler") << false << false << false << false << 0;
        QTest::newRow("disabled") << true << true << false << false << 0;
        QTest::newRow("taken by another application") << true << false << true << false << 0;
    }
    void registration()
    {
        QFETCH(bool, withHandler);
        QFETCH(bool, disabled);
        QFETCH(bool, takenElsewhere);
        QFETCH(bool, registered);
        QFETCH(int, handled);
        TempSettings temp;
        QSettings settings;
        FakeHotkeyGrabber grabber;
        if (takenElsewhere)
            grabber.taken.insert(ctrlShiftD.toCombined());
        GlobalShortcuts shortcuts(grabber, settings);
        LogCapture log;
        int presses = 0;
        // Disabled before the handler exists, so the pause has to be remembered and applied when
        // the handler arrives; there is no grab to undo yet.
        if (disabled)
            shortcuts.disable({ShortcutName::translateText});
        if (withHandler)
            shortcuts.onKeyDown(ShortcutName::translateText, [&] { ++presses; });
        QCOMPARE(shortcuts.isRegistered(ShortcutName::translateText), registered);
        QCOMPARE(grabber.grabbed.contains(ctrlShiftD.toCombined()), registered);
        // Pressed in each row, also where nothing is grabbed; the handler must then stay silent.
        grabber.press(ctrlShiftD);
        QCOMPARE(presses, handled);
        // Keys taken elsewhere are a failure and leave one log line. A missing handler or a
        // disabled name is an ordinary state and leaves none.
        QCOMPARE(log.texts(QStringLiteral("ai.tessolt.fexlo.shortcuts")).size(), takenElsewhere ? 1 : 0);
    }

    void disableAndEnableFollowTheNames()
    {
        TempSettings temp;
        QSettings settings;
        FakeHotkeyGrabber grabber;
        GlobalShortcuts shortcuts(grabber, settings);
        shortcuts.setShortcut(ShortcutName::checkText, ctrlAltY);
        int checks = 0;
        int translations = 0;
        shortcuts.onKeyDown(ShortcutName::checkText, [&] { ++checks; });
        shortcuts.onKeyDown(ShortcutName::translateText, [&] { ++translations; });
        shortcuts.disable({ShortcutName::checkText});
        QVERIFY(!shortcuts.isRegistered(ShortcutName::checkText));
        QVERIFY(shortcuts.isRegistered(ShortcutName::translateText));
        grabber.press(ctrlAltY); // reaches the frontmost application, not us
        grabber.press(ctrlShiftD);
        QCOMPARE(checks, 0);
        QCOMPARE(translations, 1);
        // The handler given before the pause must work again without another onKeyDown().
        shortcuts.enable({ShortcutName::checkText});
        grabber.press(ctrlAltY);
        QCOMPARE(checks, 1);
    }

    void changingALiveCombinationMovesTheGrab()
    {
        TempSettings temp;
        QSettings settings;
        FakeHotkeyGrabber grabber;
        GlobalShortcuts shortcuts(grabber, settings);
        int checks = 0;
        shortcuts.setShortcut(ShortcutName::checkText, ctrlAltY);
        shortcuts.onKeyDown(ShortcutName::checkText, [&] { ++checks; });
        // Drops the grabs of the set-up, so that the list compared below holds just those of the
        // change.
        grabber.calls.clear();
        QSignalSpy changed(&shortcuts, &GlobalShortcuts::shortcutChanged);
        shortcuts.setShortcut(ShortcutName::checkText, ctrlAltT);
        // The old combination is released before the new one is taken, and the two steps together
        // count as one change for observers.
        QCOMPARE(grabber.calls, (QList<QString>{QStringLiteral("ungrab Ctrl+Alt+Y"), QStringLiteral("grab Ctrl+Alt+T")}));
        QCOMPARE(changed.count(), 1);
        grabber.press(ctrlAltT);
        QCOMPARE(checks, 1);
        shortcuts.setShortcut(ShortcutName::checkText, std::nullopt);
        QVERIFY(!shortcuts.isRegistered(ShortcutName::checkText));
        // translateText still has its initial combination but no handler, so it holds no grab and
        // the whole set must be empty.
        QVERIFY(grabber.grabbed.isEmpty());
    }
};

FEXLO_TEST(GlobalShortcutsTest)
#include "GlobalShortcutsTest.moc"
