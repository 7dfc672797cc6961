/*
 * Tests the model behind the four-step welcome window: what steps 0 to 3 show, where buttons and
 * keys lead, and what gets written to the settings. The Onboarding helper sets the shortcut and
 * the permission before it builds the model. Tests then change these from outside and check when
 * the model notices: the shortcut at pollShortcut, the permission at the primary button of step 2.
 * The fixture lists the windows asked for in calls, and its key grabber, permission and login item
 * can be set to refuse.
 */
#include "app/windows/OnboardingViewModel.h"
#include "app/windows/ShortcutRecorderModel.h"
#include "tests/app/windows/FirstRunFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestRegistry.h"

#include <QSignalSpy>

namespace {
// The combination that the model suggests on step 1.
const QKeyCombination ctrlAltY(Qt::ControlModifier | Qt::AltModifier, Qt::Key_Y);
// Differs from the suggestion, so a text that names it must come from the shortcut that was set.
const QKeyCombination ctrlShiftK(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_K);

// The expected texts are written out here and not taken from the model, so a changed word in the
// window fails a test.
const QString title0 = QStringLiteral("Write first. Quendix fixes it at your level.");
const QString body0 = QStringLiteral("You write the message. Quendix keeps your tone, shows ONE mistake, and brings it "
                                     "back tomorrow in a 3-sentence drill.");
const QString title1 = QStringLiteral("Pick your shortcut");
const QString body1 = QStringLiteral("Select text in any app and press it. Or press it with nothing selected and type.");
// Belongs to step 1 and stays there after a shortcut is set.
const QString note1 = QStringLiteral("We suggest Ctrl+Alt+Y. It doesn't clash with your desktop's launcher or "
                                     "switching keyboards.");
const QString title2 = QStringLiteral("Let Quendix read your selected text");
// keys is the shortcut as text, or "the shortcut" as long as none is set.
QString body2(const QString &keys)
{
    return QStringLiteral("When you press ") + keys
        + QStringLiteral(", Quendix reads only the text you selected, so you don't copy it. It never reads your screen "
                         "or your typing.");
}
// Expected on step 2 while the permission is missing; once it is there the note is empty.
const QString note2 = QStringLiteral("This session doesn't let Quendix read your selection or paste the fix: that needs "
                                     "an X11 session with the XTest extension, and a Wayland session doesn't offer it. "
                                     "You can still copy your text and paste it into the panel.");
const QString title3 = QStringLiteral("Start Quendix when you log in?");
const QString body3 = QStringLiteral("It lives in the system tray and uses almost no memory. Your daily drill is "
                                     "waiting there.");

// The model at a given step over a fresh fixture. Without arguments it starts at step 0, with no
// shortcut and with the permission there.
struct Onboarding
{
    // The model holds on to parts of this fixture, so the fixture comes first and is destroyed
    // last.
    FirstRunFixture f;
    std::unique_ptr<OnboardingViewModel> model;
    Onboarding(int step = 0, std::optional<QKeyCombination> shortcut = std::nullopt, bool trusted = true)
    {
        // Without a value the fixture's shortcuts stay untouched, which the tests take as no
        // shortcut set.
        if (shortcut)
            f.shortcuts.setShortcut(ShortcutName::checkText, shortcut);
        // Set before the model is built, so that its first state already matches. A later change
        // needs a new check before the model shows it.
        f.trust.trusted = trusted;
        model = std::make_unique<OnboardingViewModel>(f.prefs, f.shortcuts, f.grabber, f.access, f.loginItem,
                                                      f.routes(), step);
    }
};
} // namespace

class OnboardingViewModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // What every step shows for each combination of shortcut set or not and permission
    // there or not. Empty button texts are hidden buttons.
    void steps_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("shortcutSet");
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("suggestion");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<bool>("back");
        QTest::addColumn<QString>("skip");
        QTest::addColumn<QString>("primary");
        QTest::addColumn<QString>("dots");

        const QString bubble = "character.bubble", command = "command", hand = "hand.raised", power = "power";
        // Step 0 looks the same with or without shortcut and permission, so the loops add four
        // rows with equal expectations.
        for (const bool set : {false, true}) {
            for (const bool trusted : {false, true}) {
                // Puts the combination into the row's name, which is what a failure prints.
                const QByteArray tag = QByteArray(set ? "shortcut" : "no shortcut") + (trusted ? ", allowed" : ", not allowed");
                QTest::newRow("0, " + tag) << 0 << set << trusted << bubble << title0 << body0 << "" << false << false
                                           << false << "" << "Continue" << "Step 1 of 4";
            }
        }
        // On step 1 the shortcut alone decides: without one the suggestion and Skip are shown,
        // with one both are gone. The permission changes nothing.
        QTest::newRow("1, no shortcut, not allowed") << 1 << false << false << command << title1 << body1 << note1
                                                     << true << false << true << "Skip" << "Continue" << "Step 2 of 4";
        QTest::newRow("1, no shortcut, allowed") << 1 << false << true << command << title1 << body1 << note1 << true
                                                 << false << true << "Skip" << "Continue" << "Step 2 of 4";
        QTest::newRow("1, shortcut, not allowed") << 1 << true << false << command << title1 << body1 << note1 << false
                                                  << false << true << "" << "Continue" << "Step 2 of 4";
        QTest::newRow("1, shortcut, allowed") << 1 << true << true << command << title1 << body1 << note1 << false
                                              << false << true << "" << "Continue" << "Step 2 of 4";
        // On step 2 the permission decides the note, the allowed mark and both button texts, while
        // the shortcut changes just the keys named in the body. Without the permission the primary
        // button checks again, and Skip is the way forward.
        QTest::newRow("2, no shortcut, not allowed")
            << 2 << false << false << hand << title2 << body2("the shortcut") << note2 << false << false << true
            << "Skip, I'll Paste" << "Check Again" << "Step 3 of 4";
        QTest::newRow("2, no shortcut, allowed") << 2 << false << true << hand << title2 << body2("the shortcut") << ""
                                                 << false << true << true << "" << "Continue" << "Step 3 of 4";
        QTest::newRow("2, shortcut, not allowed")
            << 2 << true << false << hand << title2 << body2("Ctrl+Shift+K") << note2 << false << false << true
            << "Skip, I'll Paste" << "Check Again" << "Step 3 of 4";
        QTest::newRow("2, shortcut, allowed") << 2 << true << true << hand << title2 << body2("Ctrl+Shift+K") << ""
                                              << false << true << true << "" << "Continue" << "Step 3 of 4";
        // The last step ignores both again. It has Back but no Skip, since its primary button ends
        // the onboarding.
        for (const bool set : {false, true}) {
            for (const bool trusted : {false, true}) {
                const QByteArray tag = QByteArray(set ? "shortcut" : "no shortcut") + (trusted ? ", allowed" : ", not allowed");
                QTest::newRow("3, " + tag) << 3 << set << trusted << power << title3 << body3 << "" << false << false
                                           << true << "" << "Try It Now" << "Step 4 of 4";
            }
        }
    }
    void steps()
    {
        QFETCH(int, step);
        QFETCH(bool, shortcutSet);
        QFETCH(bool, trusted);
        // Uses Ctrl+Shift+K and not the suggested keys: the body of step 2 has to name the former,
        // while suggestionText keeps to Ctrl+Alt+Y.
        Onboarding o(step, shortcutSet ? std::optional(ctrlShiftK) : std::nullopt, trusted);
        const OnboardingViewModel &m = *o.model;
        QCOMPARE(m.step(), step);
        // QTEST compares with the current row's column of the given name, so these columns need no
        // QFETCH.
        QTEST(m.symbol(), "symbol");
        QTEST(m.title(), "title");
        QTEST(m.body(), "body");
        QTEST(m.note(), "note");
        QTEST(m.suggestionVisible(), "suggestion");
        QTEST(m.allowedVisible(), "allowed");
        QTEST(m.backVisible(), "back");
        QTEST(m.skipText(), "skip");
        QTEST(m.primaryText(), "primary");
        QTEST(m.stepLabel(), "dots");
        // The window title and the suggestion's text are the same in every row.
        QCOMPARE(m.windowTitle(), QStringLiteral("Welcome to Quendix"));
        QCOMPARE(m.suggestionText(), QStringLiteral("Use Ctrl+Alt+Y"));
    }

    // Where each button leads, and that nothing else changes.
    void moves_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("shortcutSet");
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("after");
        QTest::newRow("continue from 0") << 0 << false << true << "primary" << 1;
        QTest::newRow("return from 0") << 0 << false << true << "return" << 1;
        // Back and Skip are hidden on step 0, and calling them anyway must leave the step alone.
        // The model guards this itself and doesn't rely on the view hiding the button.
        QTest::newRow("no back at 0") << 0 << false << true << "back" << 0;
        QTest::newRow("no skip at 0") << 0 << false << true << "skip" << 0;
        QTest::newRow("continue from 1 without a shortcut") << 1 << false << true << "primary" << 2;
        QTest::newRow("skip at 1") << 1 << false << true << "skip" << 2;
        QTest::newRow("no skip at 1 with a shortcut") << 1 << true << true << "skip" << 1;
        QTest::newRow("back from 1") << 1 << false << true << "back" << 0;
        // The permission stays missing throughout the test, so the new check fails again and the
        // step doesn't move.
        QTest::newRow("check again stays at 2") << 2 << true << false << "primary" << 2;
        QTest::newRow("return stays at 2 when not allowed") << 2 << true << false << "return" << 2;
        QTest::newRow("skip, I'll paste") << 2 << true << false << "skip" << 3;
        QTest::newRow("continue from 2 when allowed") << 2 << true << true << "primary" << 3;
        QTest::newRow("no skip at 2 when allowed") << 2 << true << true << "skip" << 2;
        // The primary button of step 3 is left to tryItNow, because it closes the window and marks
        // the onboarding as done.
        QTest::newRow("back from 3") << 3 << true << true << "back" << 2;
    }
    void moves()
    {
        QFETCH(int, step);
        QFETCH(bool, shortcutSet);
        QFETCH(bool, trusted);
        QFETCH(QString, button);
        QFETCH(int, after);
        Onboarding o(step, shortcutSet ? std::optional(ctrlAltY) : std::nullopt, trusted);
        // Building the model may already have asked for the permission, so the count is compared
        // with this value and not with zero.
        const int checksBefore = o.f.trust.checks;
        if (button == "primary")
            o.model->primary();
        else if (button == "return")
            QVERIFY(o.model->handleKey(Qt::Key_Return, 0));
        else if (button == "back")
            o.model->back();
        else
            o.model->skip();
        QCOMPARE(o.model->step(), after);
        // Moving between steps asks for no window and doesn't mark the onboarding as done.
        QVERIFY(o.f.calls.isEmpty());
        QVERIFY(!o.f.prefs.onboardingDone());
        // "Check Again" asks the desktop layer once more.
        if (step == 2 && !trusted && (button == "primary" || button == "return"))
            QCOMPARE(o.f.trust.checks, checksBefore + 1);
    }

    void checkAgainTurnsToAllowedWhenThePermissionIsThere()
    {
        Onboarding o(2, ctrlAltY, false);
        // The permission arrives after the model was built without it, as when a user grants it
        // with the window open.
        o.f.trust.trusted = true;
        o.model->primary();
        // A successful check doesn't move on in the same press: the step stays at 2, and the
        // button turns into Continue.
        QCOMPARE(o.model->step(), 2);
        QVERIFY(o.model->allowedVisible());
        QCOMPARE(o.model->primaryText(), QStringLiteral("Continue"));
        QCOMPARE(o.model->note(), QString());
    }

    void tryItNow_data()
    {
        QTest::addColumn<bool>("consentAsked");
        QTest::addColumn<QStringList>("calls");
        // What opens next depends on whether the consent question was asked before. The onboarding
        // window closes first in both cases.
        QTest::newRow("consent answered: the empty panel") << true << QStringList{"close onboarding", "check text"};
        QTest::newRow("never answered: the consent window") << false << QStringList{"close onboarding", "open consent"};
    }
    void tryItNow()
    {
        QFETCH(bool, consentAsked);
        QFETCH(QStringList, calls);
        Onboarding o(3);
        o.f.prefs.setAiConsentAsked(consentAsked);
        QCOMPARE(o.model->primaryText(), QStringLiteral("Try It Now"));
        // Enter on the number pad arrives as Key_Enter with KeypadModifier, unlike Return, and has
        // to work as the primary button too.
        QVERIFY(o.model->handleKey(Qt::Key_Enter, Qt::KeypadModifier));
        QVERIFY(o.f.prefs.onboardingDone());
        // The stored value is checked besides the preference, since it is what lasts until the
        // next start.
        QCOMPARE(o.f.stored("onboardingDone").toBool(), true);
        QCOMPARE(o.f.calls, calls);
    }

    void theShortcutIsReadAgainByThePoll()
    {
        Onboarding o(1);
        QVERIFY(o.model->suggestionVisible());
        // Recorded elsewhere (the settings window): seen at the next tick.
        o.f.shortcuts.setShortcut(ShortcutName::checkText, ctrlShiftK);
        // Called directly, so the test doesn't have to wait for a tick.
        o.model->pollShortcut();
        QVERIFY(o.model->hasShortcut());
        QCOMPARE(o.model->skipText(), QString());
        QVERIFY(!o.model->suggestionVisible());
        // Clearing has to be noticed as well as setting: Skip and the suggestion come back.
        o.f.shortcuts.setShortcut(ShortcutName::checkText, std::nullopt);
        o.model->pollShortcut();
        QCOMPARE(o.model->skipText(), QStringLiteral("Skip"));
        QVERIFY(o.model->suggestionVisible());
    }

    void useTheSuggestion()
    {
        Onboarding o(1);
        // Needs no poll: the shortcut is stored as text, and the model reports it right after this
        // call.
        o.model->useSuggestion();
        QCOMPARE(o.f.stored(GlobalShortcuts::settingsKey(ShortcutName::checkText)).toString(), QStringLiteral("Ctrl+Alt+Y"));
        QVERIFY(o.model->hasShortcut());
        QVERIFY(!o.model->suggestionVisible());
        QCOMPARE(o.model->skipText(), QString());
        // Moves on to step 2, whose body names the keys just taken.
        o.model->primary();
        QCOMPARE(o.model->body(), body2("Ctrl+Alt+Y"));
    }

    void aSuggestionAnotherApplicationHoldsIsRefused()
    {
        Onboarding o(1);
        // The set holds a combination as one int with modifiers and key together, which is what
        // toCombined returns. The entry has to be there before the suggestion is tried.
        o.f.grabber.taken.insert(ctrlAltY.toCombined());
        o.model->useSuggestion();
        // A refusal leaves the step as it was, with no shortcut and with the suggestion and Skip
        // still shown. The reason appears as the recorder's message, although the keys came from
        // the suggestion and were not recorded.
        QVERIFY(!o.model->hasShortcut());
        QVERIFY(o.model->suggestionVisible());
        QCOMPARE(o.model->skipText(), QStringLiteral("Skip"));
        QCOMPARE(o.model->recorder()->message(),
                 QStringLiteral("Ctrl+Alt+Y is taken by another application. Press another combination."));
        // Asks the shortcuts object too, not just the model's own view of it.
        QCOMPARE(o.f.shortcuts.shortcut(ShortcutName::checkText), std::nullopt);
    }

    void keysGoToTheRecorderWhileItRecords()
    {
        Onboarding o(1);
        // From here on handleKey passes keys to the recorder before it treats them as its own.
        o.model->recorder()->startRecording();
        // Return is a key to record here, not the primary button; without a modifier it is refused.
        QVERIFY(o.model->handleKey(Qt::Key_Return, 0));
        // The true above means that the key was used up, not that the step moved.
        QCOMPARE(o.model->step(), 1);
        QVERIFY(o.model->handleKey(Qt::Key_Y, int(Qt::ControlModifier | Qt::AltModifier)));
        // An accepted combination ends the recording by itself, whereas the refused Return left it
        // open for the next key.
        QVERIFY(!o.model->recorder()->recording());
        QCOMPARE(o.f.shortcuts.shortcut(ShortcutName::checkText), std::optional(ctrlAltY));
        o.model->pollShortcut();
        QCOMPARE(o.model->skipText(), QString());
        // Leaving the step stops a recording left open.
        o.model->recorder()->startRecording();
        o.model->back();
        // A recording still running would keep taking Return away from the primary button on step
        // 0.
        QVERIFY(!o.model->recorder()->recording());
    }

    void levelAndLanguagesAreWrittenAtOnce()
    {
        Onboarding o(0);
        // The order of the labels gives the indexes used below: 2 is B1 and 4 is C1.
        QCOMPARE(o.model->levelLabels(), (QStringList{"A1 · Beginner", "A2 · Elementary", "B1 · Intermediate",
                                                      "B2 · Upper intermediate", "C1 · Advanced"}));
        QCOMPARE(o.model->levelIndex(), 2); // B1 by default
        o.model->setLevelIndex(4);
        QCOMPARE(o.f.stored("level").toString(), QStringLiteral("C1"));
        QCOMPARE(o.model->levelIndex(), 4);
        o.model->setLevelIndex(9); // outside the list: nothing
        QCOMPARE(o.f.prefs.level(), Level::c1);

        // Created after the level changes, so it counts signals from the language choice onwards.
        QSignalSpy changed(o.model.get(), &OnboardingViewModel::changed);
        o.model->setNativeIndex(8);
        QCOMPARE(o.f.stored("nativeLanguage").toString(), QStringLiteral("ja"));
        // The choice goes to two places, the settings and the process-wide current language, and
        // both have to agree.
        QCOMPARE(NativeLanguage::current(), NativeLanguage::ja);
        // The explanation switch's native side follows at once.
        QVERIFY(changed.count() >= 1);
        QCOMPARE(o.model->nativeIndex(), 8);
        QCOMPARE(o.model->nativeName(), QStringLiteral("日本語"));
        QCOMPARE(o.model->nativeCode(), QStringLiteral("JA"));

        o.model->chooseExplain(true);
        // The stored value is tr although the native language is ja by now: here tr marks the
        // native side of the switch, whichever language that is.
        QCOMPARE(o.f.stored("explainIn").toString(), QStringLiteral("tr"));
        QCOMPARE(o.f.stored("explainInChosen").toBool(), true);
        QVERIFY(o.model->explainNative());
        o.model->chooseExplain(false);
        QCOMPARE(o.f.stored("explainIn").toString(), QStringLiteral("en"));
        QVERIFY(!o.model->explainNative());
        // The current language is static and outlives this test, so it is put back to tr for the
        // tests that run later.
        NativeLanguage::setCurrent(NativeLanguage::tr);
    }

    void theLoginSwitch_data()
    {
        QTest::addColumn<bool>("enabledBefore");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<bool>("enabledAfter");
        QTest::addColumn<QString>("consoleLine");
        // An empty refusal lets the change through, and an empty consoleLine means that no log
        // line is looked for.
        QTest::newRow("turned on") << false << "" << true << "";
        QTest::newRow("turned off") << true << "" << false << "";
        // The switch goes from false to true, the login item stays at false, and the reason ends
        // the log line.
        QTest::newRow("refused") << false << "no config folder" << false
                                 << "Quendix: launch at login change failed: no config folder";
    }
    void theLoginSwitch()
    {
        QFETCH(bool, enabledBefore);
        QFETCH(QString, refusal);
        QFETCH(bool, enabledAfter);
        QFETCH(QString, consoleLine);
        // Built by hand because Onboarding creates the model in its constructor and takes no login
        // state. The login item has to be set up first, since the switch starts from its value.
        FirstRunFixture f;
        f.loginItem.enabled = enabledBefore;
        f.loginItem.refusal = refusal.toStdString();
        OnboardingViewModel model(f.prefs, f.shortcuts, f.grabber, f.access, f.loginItem, f.routes(), 3);
        QCOMPARE(model.loginOn(), enabledBefore);
        // Starts before the change, so that a line logged during it is caught.
        LogCapture log;
        model.setLoginOn(!enabledBefore);
        // The switch stays where the user put it, even when the change was refused.
        QCOMPARE(model.loginOn(), !enabledBefore);
        // The login item's own state, which differs from the switch in the refused row.
        QCOMPARE(f.loginItem.enabled, enabledAfter);
        if (!consoleLine.isEmpty())
            QVERIFY2(log.texts().contains(consoleLine), qPrintable(log.texts().join(u'\n')));
    }

    // A start step outside 0 to 3 goes to the nearest end, so 7 becomes 3 and -2 becomes 0, and
    // the window opens on a step that exists.
    void theStartStepIsClamped()
    {
        Onboarding high(7);
        QCOMPARE(high.model->step(), 3);
        Onboarding low(-2);
        QCOMPARE(low.model->step(), 0);
    }
};

FEXLO_TEST(OnboardingViewModelTest)
#include "OnboardingViewModelTest.moc"
