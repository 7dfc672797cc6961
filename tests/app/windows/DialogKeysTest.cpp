#include "app/ui/Theme.h"
#include "app/windows/FirstRunWindows.h"
#include "app/windows/OnboardingViewModel.h"
#include "app/windows/QuickWindowHost.h"
#include "app/windows/ShortcutRecorderModel.h"
#include "core/client/Brand.h"
#include "tests/app/windows/FirstRunFixture.h"
#include "tests/app/windows/FocusWalk.h"
#include "tests/support/RenderOutput.h"
#include "tests/support/TestRegistry.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTest>

#include <algorithm>

using namespace FocusWalk;

// The first-run dialogs from the keyboard alone, on the real views (rendered offscreen):
// Tab and Shift+Tab go round every control of the page and show its focus ring, Space and
// Return work the control that has the focus (Return the default button while none has
// it, or while an onboarding step's keys are still where the step put them), and Escape
// is the consent sheet's "Not now".
class DialogKeysTest : public QObject
{
    Q_OBJECT

    QQmlEngine engine;

    struct Window
    {
        std::unique_ptr<QWidget> window;
        QuickWindowHost *host = nullptr;

        explicit Window(std::unique_ptr<QWidget> made)
            : window(std::move(made))
            , host(static_cast<QuickWindowHost *>(window.get()))
        {
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
            // An onboarding step puts the keys on its first control once it is shown.
            if (host->view()->property("stepFocus").isValid())
                QTRY_VERIFY(host->view()->property("stepFocus").value<QObject *>());
        }
        QQuickWidget *widget() const { return host->quickWidget(); }
        void press(int key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(widget(), Qt::Key(key), modifiers); }
    };

    // Moves the keys with Tab until they reach `control`, as a user does: at least once,
    // so that a control that already had them is reached by coming round again.
    static bool reachWithTab(QQuickWidget *widget, const QString &control)
    {
        QTest::keyClick(widget, Qt::Key_Tab);
        return tabTo(widget, control);
    }

    std::unique_ptr<QWidget> onboarding(FirstRunFixture &f, int step)
    {
        FirstRunWindows::Services services{&f.prefs, &f.shortcuts, &f.grabber, &f.access, &f.loginItem};
        return FirstRunWindows::onboarding(engine, services, f.routes(), step);
    }

private Q_SLOTS:
    void initTestCase()
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        Theme::instance()->setAppearanceName(QStringLiteral("light"));
        NativeLanguage::setCurrent(NativeLanguage::tr);
    }
    void cleanupTestCase() { Theme::instance()->setAppearanceName(QStringLiteral("system")); }

    // Each step's controls in the order Tab reaches them; one more Tab comes round to the
    // first, and Shift+Tab walks the same way back.
    void onboardingTabOrder_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("allowed"); // may read and type into other applications
        QTest::addColumn<QStringList>("order");
        QTest::newRow("level and languages")
            << 0 << true << QStringList{"level", "native-language", "explainIn", "link.company", "Continue"};
        QTest::newRow("shortcut, none set")
            << 1 << true << QStringList{"shortcutField", "Use Ctrl+Alt+Y", "link.company", "Back", "Skip", "Continue"};
        QTest::newRow("reading other applications, allowed")
            << 2 << true << QStringList{"link.company", "Back", "Continue"};
        QTest::newRow("reading other applications, not allowed")
            << 2 << false << QStringList{"link.company", "Back", "Skip, I'll Paste", "Check Again"};
        QTest::newRow("starting at login")
            << 3 << true << QStringList{"onboarding.openAtLogin", "link.company", "Back", "Try It Now"};
    }
    void onboardingTabOrder()
    {
        QFETCH(int, step);
        QFETCH(bool, allowed);
        QFETCH(QStringList, order);
        FirstRunFixture f;
        f.trust.trusted = allowed;
        Window w(onboarding(f, step));
        // The walk starts from the control the step gave the keys to.
        const qsizetype from = order.indexOf(focusedName(w.widget()));
        QVERIFY2(from >= 0, qPrintable(focusedName(w.widget())));
        const QStringList round = order.mid(from + 1) + order.mid(0, from + 1);
        QCOMPARE(walk(w.widget(), int(order.size()) + 1), round + QStringList{round.first()});
        QVERIFY(ringShown(focused(w.widget())));
        // Shift+Tab walks the same way back from where the walk ended.
        const qsizetype n = order.size();
        QStringList back;
        for (qsizetype step = 1; step < n; ++step)
            back.append(order.at((from + 1 - step + 2 * n) % n));
        QCOMPARE(walk(w.widget(), int(n) - 1, true), back);
        QVERIFY(ringShown(focused(w.widget())));
        QVERIFY(f.calls.isEmpty());
    }

    // Each step opens with the keys on its first control, its ring shown without a Tab (a
    // step with no control of its own: on its main button), also when Return went on to it;
    // Return there is still the step's main button, as on a step with nothing focused. The
    // consent sheet opens with them on its main button.
    void stepsOpenOnTheirFirstControl_data()
    {
        QTest::addColumn<int>("step"); // -1: the consent sheet
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<bool>("fromTheStepBefore"); // reached with Return, not opened on
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("afterReturn"); // the step Return goes on to, or "finished"
        QTest::newRow("level and languages") << 0 << true << false << "level" << "step 1";
        QTest::newRow("shortcut") << 1 << true << false << "shortcutField" << "step 2";
        QTest::newRow("shortcut, after Return") << 1 << true << true << "shortcutField" << "step 2";
        QTest::newRow("reading other applications, allowed") << 2 << true << false << "Continue" << "step 3";
        QTest::newRow("reading other applications, after Return") << 2 << true << true << "Continue" << "step 3";
        QTest::newRow("reading other applications, not allowed")
            << 2 << false << false << "Check Again" << "step 2";
        QTest::newRow("starting at login") << 3 << true << false << "onboarding.openAtLogin" << "finished";
        QTest::newRow("starting at login, after Return")
            << 3 << true << true << "onboarding.openAtLogin" << "finished";
        QTest::newRow("consent sheet") << -1 << true << false << "Agree and Continue" << "agreed";
    }
    void stepsOpenOnTheirFirstControl()
    {
        QFETCH(int, step);
        QFETCH(bool, allowed);
        QFETCH(bool, fromTheStepBefore);
        QFETCH(QString, control);
        QFETCH(QString, afterReturn);
        FirstRunFixture f;
        f.trust.trusted = allowed;
        Window w(step < 0 ? FirstRunWindows::consent(engine, f.prefs, f.routes())
                          : onboarding(f, fromTheStepBefore ? step - 1 : step));
        auto *model = qobject_cast<OnboardingViewModel *>(w.host->viewModel());
        if (fromTheStepBefore) {
            w.press(Qt::Key_Return);
            QCOMPARE(model->step(), step);
        }
        QTRY_COMPARE(focusedName(w.widget()), control);
        QVERIFY(ringShown(focused(w.widget())));
        QVERIFY(f.calls.isEmpty());
        w.press(Qt::Key_Return);
        if (afterReturn == QLatin1String("agreed")) {
            QCOMPARE(f.calls, (QStringList{"close consent", "refresh router", "check text"}));
            QCOMPARE(f.prefs.aiConsentVersion(), 1);
            return;
        }
        if (afterReturn == QLatin1String("finished")) {
            QCOMPARE(f.calls.value(0), QStringLiteral("close onboarding"));
        } else {
            QCOMPARE(model->step(), afterReturn.mid(5).toInt());
            QVERIFY(f.calls.isEmpty());
        }
        // Not the focused control's own action.
        QVERIFY(!model->recorder()->recording());
        QVERIFY(!model->loginOn());
    }

    // A control that goes away while it has the keys, pressed or hidden by a change made
    // elsewhere, hands them on to the step's next control, else to the step's main button,
    // with the ring, so that the next key works where the user sees it.
    void keysOfAControlThatGoesAway_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("shortcutSet"); // before the window opens
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("change"); // a key pressed on the control, or a change elsewhere
        QTest::addColumn<QString>("keysGoTo");
        QTest::newRow("Space on the suggestion") << 1 << false << true << "Use Ctrl+Alt+Y" << "Space" << "Continue";
        QTest::newRow("Return on the suggestion") << 1 << false << true << "Use Ctrl+Alt+Y" << "Return" << "Continue";
        QTest::newRow("the suggestion, a shortcut set elsewhere")
            << 1 << false << true << "Use Ctrl+Alt+Y" << "shortcut set" << "Continue";
        QTest::newRow("Skip, a shortcut set elsewhere") << 1 << false << true << "Skip" << "shortcut set" << "Continue";
        QTest::newRow("clearing the shortcut brings the suggestion back")
            << 1 << true << true << "shortcutField.clear" << "Space" << "Use Ctrl+Alt+Y";
        QTest::newRow("Skip, I'll Paste, the permission given")
            << 2 << false << false << "Skip, I'll Paste" << "allowed" << "Continue";
    }
    void keysOfAControlThatGoesAway()
    {
        QFETCH(int, step);
        QFETCH(bool, shortcutSet);
        QFETCH(bool, allowed);
        QFETCH(QString, control);
        QFETCH(QString, change);
        QFETCH(QString, keysGoTo);
        FirstRunFixture f;
        const QKeyCombination shortcut(Qt::ControlModifier | Qt::AltModifier, Qt::Key_K);
        if (shortcutSet)
            f.shortcuts.setShortcut(ShortcutName::checkText, shortcut);
        f.trust.trusted = allowed;
        Window w(onboarding(f, step));
        QVERIFY2(reachWithTab(w.widget(), control), qPrintable(focusedName(w.widget())));
        QQuickItem *gone = focused(w.widget());
        if (change == QLatin1String("Space")) {
            w.press(Qt::Key_Space);
        } else if (change == QLatin1String("Return")) {
            w.press(Qt::Key_Return);
        } else if (change == QLatin1String("shortcut set")) {
            f.shortcuts.setShortcut(ShortcutName::checkText, shortcut);
        } else if (change == QLatin1String("allowed")) {
            f.trust.trusted = true;
            f.access.refresh();
        } else {
            QFAIL(qPrintable(change));
        }
        QTRY_VERIFY(!gone->isVisible());
        QTRY_COMPARE(focusedName(w.widget()), keysGoTo);
        QVERIFY(ringShown(focused(w.widget())));
        QCOMPARE(static_cast<OnboardingViewModel *>(w.host->viewModel())->step(), step);
        QVERIFY(f.calls.isEmpty());
    }

    // A key on the control Tab reached (none: on the step as it opens) and what it did.
    void onboardingKeys_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("effect");
        QTest::newRow("Return on a step as it opens continues") << 0 << QString() << int(Qt::Key_Return) << "step 1";
        QTest::newRow("Return on the shortcut step as it opens continues")
            << 1 << QString() << int(Qt::Key_Return) << "step 2";
        QTest::newRow("Space on Continue") << 0 << "Continue" << int(Qt::Key_Space) << "step 1";
        QTest::newRow("Return on Continue") << 0 << "Continue" << int(Qt::Key_Return) << "step 1";
        QTest::newRow("Return on Back goes back") << 1 << "Back" << int(Qt::Key_Return) << "step 0";
        QTest::newRow("Space on Back") << 2 << "Back" << int(Qt::Key_Space) << "step 1";
        QTest::newRow("Return on Skip") << 1 << "Skip" << int(Qt::Key_Return) << "step 2";
        QTest::newRow("Space on the language switch") << 0 << "explainIn" << int(Qt::Key_Space) << "explain English";
        QTest::newRow("Return on the language switch") << 0 << "explainIn" << int(Qt::Key_Return) << "explain English";
        QTest::newRow("Right on the language switch") << 0 << "explainIn" << int(Qt::Key_Right) << "explain English";
        QTest::newRow("Space on the level opens its list") << 0 << "level" << int(Qt::Key_Space) << "list open";
        QTest::newRow("Return on the level opens its list") << 0 << "level" << int(Qt::Key_Return) << "list open";
        QTest::newRow("Return on the language opens its list")
            << 0 << "native-language" << int(Qt::Key_Return) << "list open";
        QTest::newRow("Space on the recorder records") << 1 << "shortcutField" << int(Qt::Key_Space) << "recording";
        QTest::newRow("Return on the recorder records") << 1 << "shortcutField" << int(Qt::Key_Return) << "recording";
        QTest::newRow("Space on the suggestion") << 1 << "Use Ctrl+Alt+Y" << int(Qt::Key_Space) << "shortcut set";
        QTest::newRow("Space on the login switch") << 3 << "onboarding.openAtLogin" << int(Qt::Key_Space) << "login on";
        QTest::newRow("Return on the login switch") << 3 << "onboarding.openAtLogin" << int(Qt::Key_Return) << "login on";
    }
    void onboardingKeys()
    {
        QFETCH(int, step);
        QFETCH(QString, control);
        QFETCH(int, key);
        QFETCH(QString, effect);
        FirstRunFixture f;
        // Explanations start in the native language, so that a key can switch them to English.
        f.prefs.setExplainIn(ExplainLanguage::native);
        Window w(onboarding(f, step));
        auto *model = static_cast<OnboardingViewModel *>(w.host->viewModel());
        QVERIFY(model->explainNative());
        QVERIFY(!model->loginOn());
        if (!control.isEmpty())
            QVERIFY2(reachWithTab(w.widget(), control), qPrintable(focusedName(w.widget())));
        QQuickItem *target = focused(w.widget());
        w.press(key);
        if (effect.startsWith(QLatin1String("step "))) {
            QCOMPARE(model->step(), effect.mid(5).toInt());
        } else {
            QCOMPARE(model->step(), step);
            if (effect == QLatin1String("explain English"))
                QVERIFY(!model->explainNative());
            else if (effect == QLatin1String("list open"))
                QTRY_VERIFY(target->property("popup").value<QObject *>()->property("visible").toBool());
            else if (effect == QLatin1String("recording"))
                QVERIFY(model->recorder()->recording());
            else if (effect == QLatin1String("shortcut set"))
                QVERIFY(model->hasShortcut());
            else if (effect == QLatin1String("login on"))
                QVERIFY(model->loginOn());
            else
                QFAIL(qPrintable(effect));
        }
    }

    // A list opened from the keyboard takes the arrows and Return, then gives the keys back
    // to the picker with its ring; the page stays where it was.
    void aListOpenedFromTheKeyboardPicks()
    {
        FirstRunFixture f;
        Window w(onboarding(f, 0));
        auto *model = static_cast<OnboardingViewModel *>(w.host->viewModel());
        model->setLevelIndex(0);
        QVERIFY(reachWithTab(w.widget(), QStringLiteral("level")));
        QQuickItem *picker = focused(w.widget());
        w.press(Qt::Key_Return);
        QTRY_VERIFY(picker->property("popup").value<QObject *>()->property("visible").toBool());
        w.press(Qt::Key_Down);
        w.press(Qt::Key_Return);
        QTRY_VERIFY(!picker->property("popup").value<QObject *>()->property("visible").toBool());
        QCOMPARE(model->levelIndex(), 1);
        QCOMPARE(model->step(), 0);
        QCOMPARE(focused(w.widget()), picker);
        QVERIFY(ringShown(picker));
    }

    // Started from the keyboard, the recorder takes the next keys, Tab included, and keeps
    // the keys when the step's controls change under it.
    void theRecorderFromTheKeyboard()
    {
        FirstRunFixture f;
        Window w(onboarding(f, 1));
        auto *model = static_cast<OnboardingViewModel *>(w.host->viewModel());
        QVERIFY(tabTo(w.widget(), QStringLiteral("shortcutField")));
        w.press(Qt::Key_Space);
        QVERIFY(model->recorder()->recording());
        // Tab alone is a key to record here (and refused for want of a modifier), not a move.
        w.press(Qt::Key_Tab);
        QVERIFY(model->recorder()->recording());
        QVERIFY(!model->recorder()->message().isEmpty());
        QCOMPARE(focusedName(w.widget()), QStringLiteral("shortcutField"));
        w.press(Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(!model->recorder()->recording());
        QVERIFY(model->hasShortcut());
        // "Skip" went away with the shortcut set; Return still reaches the page's router.
        QVERIFY(tabTo(w.widget(), QStringLiteral("Continue")));
        w.press(Qt::Key_Return);
        QCOMPARE(model->step(), 2);
    }

    // The consent sheet: the privacy link, "Not now", then "Agree and Continue"; Escape is
    // "Not now" and Return on a focused "Not now" is "Not now", not the default button.
    void consentTabOrder()
    {
        FirstRunFixture f;
        Window w(FirstRunWindows::consent(engine, f.prefs, f.routes()));
        QCOMPARE(walk(w.widget(), 4), (QStringList{"consent.privacy", "Not now", "Agree and Continue", "consent.privacy"}));
        QVERIFY(ringShown(focused(w.widget())));
        QCOMPARE(walk(w.widget(), 2, true), (QStringList{"Agree and Continue", "Not now"}));
        QVERIFY(f.calls.isEmpty());
    }
    void consentKeys_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("answer"); // agreed, not now, privacy
        QTest::newRow("Return on the sheet agrees") << QString() << int(Qt::Key_Return) << "agreed";
        QTest::newRow("Escape on the sheet is not now") << QString() << int(Qt::Key_Escape) << "not now";
        QTest::newRow("Space on Not now") << "Not now" << int(Qt::Key_Space) << "not now";
        QTest::newRow("Return on Not now") << "Not now" << int(Qt::Key_Return) << "not now";
        QTest::newRow("Escape on Agree is not now") << "Agree and Continue" << int(Qt::Key_Escape) << "not now";
        QTest::newRow("Space on Agree") << "Agree and Continue" << int(Qt::Key_Space) << "agreed";
        QTest::newRow("Return on Agree") << "Agree and Continue" << int(Qt::Key_Return) << "agreed";
        QTest::newRow("Space on the privacy link") << "consent.privacy" << int(Qt::Key_Space) << "privacy";
        QTest::newRow("Return on the privacy link") << "consent.privacy" << int(Qt::Key_Return) << "privacy";
    }
    void consentKeys()
    {
        QFETCH(QString, control);
        QFETCH(int, key);
        QFETCH(QString, answer);
        FirstRunFixture f;
        Window w(FirstRunWindows::consent(engine, f.prefs, f.routes()));
        if (!control.isEmpty())
            QVERIFY(tabTo(w.widget(), control));
        QVERIFY(f.calls.isEmpty());
        w.press(key);
        const QStringList notNow{"close consent", "refresh router"};
        if (answer == QLatin1String("privacy")) {
            QCOMPARE(f.calls, QStringList{QStringLiteral("open ") + Brand::privacyURL().toString()});
            QCOMPARE(f.prefs.aiConsentVersion(), 0);
        } else {
            const bool agreed = answer == QLatin1String("agreed");
            QCOMPARE(f.calls, agreed ? notNow + QStringList{"check text"} : notNow);
            QCOMPARE(f.prefs.aiConsentVersion() > 0, agreed);
        }
    }

    // The ring of a focused control stands out at least 3:1 from the window around it, in
    // both appearances, beside plain and prominent buttons, pickers and switches alike.
    // The pictures are kept for a person to look at.
    void focusRingsStandOut_data()
    {
        QTest::addColumn<QString>("appearance");
        QTest::addColumn<int>("step"); // -1: the consent sheet
        QTest::addColumn<QString>("control");
        for (const QString &appearance : {QStringLiteral("light"), QStringLiteral("dark")}) {
            const QByteArray tag = appearance.toUtf8() + ": ";
            QTest::newRow(tag + "level picker") << appearance << 0 << "level";
            QTest::newRow(tag + "language switch") << appearance << 0 << "explainIn";
            QTest::newRow(tag + "prominent button") << appearance << 0 << "Continue";
            QTest::newRow(tag + "recorder") << appearance << 1 << "shortcutField";
            QTest::newRow(tag + "switch") << appearance << 3 << "onboarding.openAtLogin";
            QTest::newRow(tag + "consent button") << appearance << -1 << "Not now";
            QTest::newRow(tag + "consent link") << appearance << -1 << "consent.privacy";
        }
    }
    void focusRingsStandOut()
    {
        QFETCH(QString, appearance);
        QFETCH(int, step);
        QFETCH(QString, control);
        Theme::instance()->setAppearanceName(appearance);
        FirstRunFixture f;
        Window w(step < 0 ? FirstRunWindows::consent(engine, f.prefs, f.routes()) : onboarding(f, step));
        QVERIFY(tabTo(w.widget(), control));
        QVERIFY(ringShown(focused(w.widget())));
        const QImage image = w.widget()->grabFramebuffer();
        keepRender(image, QStringLiteral("focus-%1-%2").arg(appearance, QString::fromUtf8(QTest::currentDataTag()).section(u' ', 1).replace(u' ', u'-')));
        const double contrast = ringContrast(w.widget(), image);
        Theme::instance()->setAppearanceName(QStringLiteral("light"));
        QVERIFY2(contrast >= 3.0, qPrintable(QString::number(contrast)));
    }
};

FEXLO_TEST(DialogKeysTest)
#include "DialogKeysTest.moc"
