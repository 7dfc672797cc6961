/*
 * Checks the general settings pane: start at login, the two shortcut recorders, the permission row
 * and the language choice. The tests build the pane over the fakes in SettingsFixture, act through
 * the pane or change a fake behind its back, and compare what the pane shows with the state
 * underneath. Changes made behind its back carry no signal, so those tests wait for the pane's own
 * polling. Starting values have to be set before the pane is constructed.
 */
#include "app/settings/GeneralPaneModel.h"
#include "app/windows/ShortcutRecorderModel.h"
#include "tests/app/settings/SettingsFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestRegistry.h"

#include <QSignalSpy>

namespace {
constexpr auto ctrl = Qt::ControlModifier;
constexpr auto alt = Qt::AltModifier;
constexpr auto shift = Qt::ShiftModifier;
} // namespace

class GeneralPaneModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void autostartState_data()
    {
        QTest::addColumn<bool>("enabledBefore");
        QTest::addColumn<bool>("switchTo");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<bool>("shownAfter");
        QTest::addColumn<int>("logLines");
        QTest::newRow("turned on") << false << true << "" << true << 0;
        QTest::newRow("turned off") << true << false << "" << false << 0;
        // The login item refuses the change, so the switch must fall back to off and the refusal
        // must leave one line in the log.
        QTest::newRow("refused: shows the real state") << false << true << "read-only folder" << false << 1;
    }
    void autostartState()
    {
        QFETCH(bool, enabledBefore);
        QFETCH(bool, switchTo);
        QFETCH(QString, refusal);
        QFETCH(bool, shownAfter);
        QFETCH(int, logLines);
        SettingsFixture f;
        f.loginItem.enabled = enabledBefore;
        // An empty text means that the fake accepts the change; any other text is the reason it
        // gives for refusing.
        f.loginItem.refusal = refusal.toStdString();
        GeneralPaneModel pane(f.prefs, f.shortcuts, f.grabber, f.access, f.loginItem);
        QCOMPARE(pane.loginOn(), enabledBefore);
        QSignalSpy changed(&pane, &GeneralPaneModel::changed);
        // Starts after the pane is built, so that the line count covers the switch alone.
        LogCapture log;
        pane.setLoginOn(switchTo);
        QCOMPARE(pane.loginOn(), shownAfter);
        // The pane and the login item must agree afterwards. In the refused row both stay off
        // although the user asked for on.
        QCOMPARE(f.loginItem.enabled, shownAfter);
        QVERIFY(changed.count() >= 1); // the switch snaps back to the real state too
        QCOMPARE(log.texts().size(), logLines);
        QVERIFY(pane.loginDetail().isEmpty());
    }

    void autostartChangedElsewhereShowsAtTheNextTick()
    {
        SettingsFixture f;
        GeneralPaneModel pane(f.prefs, f.shortcuts, f.grabber, f.access, f.loginItem);
        QSignalSpy changed(&pane, &GeneralPaneModel::changed);
        // Set directly on the fake, as if another program had changed it; the pane is not told.
        f.loginItem.enabled = true;
        // One polling period is enough for the pane to notice. The other two are slack for a slow
        // machine.
        QVERIFY(changed.wait(GeneralPaneModel::loginPollMs * 3));
        QVERIFY(pane.loginOn());
    }

    void recordersStartFromTheStoredShortcuts_data()
    {
        QTest::addColumn<QVariant>("check");    // stored check shortcut; invalid: none
        QTest::addColumn<QStringList>("checkCaps");
        QTest::addColumn<QString>("checkButton");
        QTest::addColumn<bool>("checkSuggestion");
        QTest::addColumn<QStringList>("translateCaps");
        QTest::addColumn<bool>("translateSuggestion");
        // With nothing stored, the check shortcut is empty and its suggestion is offered, while
        // the translate shortcut already has a default and needs none.
        QTest::newRow("first run") << QVariant() << QStringList() << "Record" << true
                                   << QStringList({"Ctrl", "Shift", "D"}) << false;
        QTest::newRow("the suggestion") << QVariant(QKeyCombination(ctrl | alt, Qt::Key_Y).toCombined())
                                        << QStringList({"Ctrl", "Alt", "Y"}) << "Change" << false
                                        << QStringList({"Ctrl", "Shift", "D"}) << false;
        // The suggestion is compared as a whole combination: Ctrl+Shift+Y shares its key with
        // Ctrl+Alt+Y, yet the suggestion stays visible.
        QTest::newRow("same key, other modifiers") << QVariant(QKeyCombination(ctrl | shift, Qt::Key_Y).toCombined())
                                                   << QStringList({"Ctrl", "Shift", "Y"}) << "Change" << true
                                                   << QStringList({"Ctrl", "Shift", "D"}) << false;
    }
    void recordersStartFromTheStoredShortcuts()
    {
        QFETCH(QVariant, check);
        QFETCH(QStringList, checkCaps);
        QFETCH(QString, checkButton);
        QFETCH(bool, checkSuggestion);
        QFETCH(QStringList, translateCaps);
        QFETCH(bool, translateSuggestion);
        SettingsFixture f;
        // Skipped for an invalid value, so the first-run row really has no stored shortcut. It
        // comes before the pane, because the recorders are checked without any further change.
        if (check.isValid())
            f.shortcuts.setShortcut(ShortcutName::checkText, QKeyCombination::fromCombined(check.toInt()));
        GeneralPaneModel pane(f.prefs, f.shortcuts, f.grabber, f.access, f.loginItem);
        QCOMPARE(pane.checkRecorder()->keycaps(), checkCaps);
        QCOMPARE(pane.checkRecorder()->recordButtonText(), checkButton);
        QCOMPARE(pane.checkRecorder()->suggestionVisible(), checkSuggestion);
        // The text is the same in every row; visibility alone depends on what is stored.
        QCOMPARE(pane.checkRecorder()->suggestionText(), QStringLiteral("Use Ctrl+Alt+Y"));
        QCOMPARE(pane.translateRecorder()->keycaps(), translateCaps);
        QCOMPARE(pane.translateRecorder()->suggestionVisible(), translateSuggestion);
    }

    void aRecordedShortcutWorksAtOnceAndTheOldOneNoLonger()
    {
        SettingsFixture f;
        f.shortcuts.setShortcut(ShortcutName::checkText, QKeyCombination(ctrl | alt, Qt::Key_Y));
        int checks = 0;
        // Registered once, before the shortcut changes. The handler belongs to the name and not to
        // the keys, so it must follow to the new combination without being registered again.
        f.shortcuts.onKeyDown(ShortcutName::checkText, [&] { ++checks; });
        GeneralPaneModel pane(f.prefs, f.shortcuts, f.grabber, f.access, f.loginItem);
        pane.checkRecorder()->startRecording();
        // True means that the pane used up the key press. An accepted combination also ends the
        // recording, with no extra confirmation.
        QVERIFY(pane.handleKey(Qt::Key_K, int(ctrl | alt)));
        QVERIFY(!pane.checkRecorder()->recording());
        QCOMPARE(pane.checkRecorder()->keycaps(), QStringList({"Ctrl", "Alt", "K"}));
        // The old combination must have been released: pressing it leaves the count at 0, and the
        // new one then brings it to 1.
        f.grabber.press(QKeyCombination(ctrl | alt, Qt::Key_Y));
        QCOMPARE(checks, 0);
        f.grabber.press(QKeyCombination(ctrl | alt, Qt::Key_K));
        QCOMPARE(checks, 1);
    }

    void aCombinationAnotherApplicationHoldsIsRefused()
    {
        SettingsFixture f;
        // Marks Ctrl+Alt+T as held by another program, so the grabber turns down an attempt to
        // take it.
        f.grabber.taken.insert(QKeyCombination(ctrl | alt, Qt::Key_T).toCombined());
        GeneralPaneModel pane(f.prefs, f.shortcuts, f.grabber, f.access, f.loginItem);
        pane.translateRecorder()->startRecording();
        // The key counts as handled although it is refused, because the recorder answers it with a
        // message.
        QVERIFY(pane.handleKey(Qt::Key_T, int(ctrl | alt)));
        QCOMPARE(pane.translateRecorder()->message(),
                 QStringLiteral("Ctrl+Alt+T is taken by another application. Press another combination."));
        // A failed recording leaves the earlier shortcut in force, here the default Ctrl+Shift+D.
        QCOMPARE(f.shortcuts.shortcut(ShortcutName::translateText), QKeyCombination(ctrl | shift, Qt::Key_D));
    }

    void permissionRowFollowsTheDesktopLayer_data()
    {
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("footer");
        QTest::newRow("trusted") << true << "Allowed"
                                 << "Quendix reads only the text you select, and only when you press the shortcut.";
        QTest::newRow("not trusted")
            << false << "Needs an X11 session with XTest"
            << "Without it you can still type or paste. With it, Quendix reads your selection and can replace it.";
    }
    void permissionRowFollowsTheDesktopLayer()
    {
        QFETCH(bool, trusted);
        QFETCH(QString, value);
        QFETCH(QString, footer);
        SettingsFixture f;
        // Starts from the opposite state, so the expected texts can appear only if the pane
        // notices the change. Starting from the final state would emit no signal to wait for.
        f.trust.trusted = !trusted;
        GeneralPaneModel pane(f.prefs, f.shortcuts, f.grabber, f.access, f.loginItem);
        QSignalSpy changed(&pane, &GeneralPaneModel::changed);
        f.trust.trusted = trusted;
        // The fake sends no signal when it changes, so three watch periods are allowed for the
        // pane to look again.
        QVERIFY(changed.wait(GeneralPaneModel::accessWatchMs * 3)); // the watch sees it
        QCOMPARE(pane.permissionValue(), value);
        QCOMPARE(pane.permissionsFooter(), footer);
    }

    void languageChoiceIsStoredAtOnce()
    {
        SettingsFixture f;
        GeneralPaneModel pane(f.prefs, f.shortcuts, f.grabber, f.access, f.loginItem);
        pane.setNativeIndex(2);
        QCOMPARE(pane.nativeIndex(), 2);
        // Compares the stored value with the code the preferences report and names no language, so
        // reordering the list does not break the test.
        QCOMPARE(f.stored(QStringLiteral("nativeLanguage")).toString(), f.prefs.nativeLanguage().code());
        // An index outside the list is ignored and not clamped to the last row, so the earlier
        // choice stays.
        pane.setNativeIndex(99); // no such row
        QCOMPARE(pane.nativeIndex(), 2);
    }
};

FEXLO_TEST(GeneralPaneModelTest)
#include "GeneralPaneModelTest.moc"
