/*
 * Runs the shortcut step against a real X server, with the real grabber and shortcut service but
 * fake permission and login services. A helper process first takes the suggested combination, so
 * accepting the suggestion must fail; then another one is typed, recorded and finally pressed as a
 * global shortcut. The steps build on each other and can't be reordered.
 */
#include "app/platform/fake/FakeLoginItem.h"
#include "app/platform/fake/FakeTrustCheck.h"
#include "app/platform/x11/X11HotkeyGrabber.h"
#include "app/services/AccessibilityStatus.h"
#include "app/services/GlobalShortcuts.h"
#include "app/services/Preferences.h"
#include "app/services/SettingsValues.h"
#include "app/windows/FirstRunWindows.h"
#include "app/windows/OnboardingViewModel.h"
#include "app/windows/QuickWindowHost.h"
#include "app/windows/ShortcutRecorderModel.h"
#include "tests/app/platform/DesktopHelpers.h"
#include "tests/support/TempSettings.h"
#include "tests/support/TestRegistry.h"

#include <QApplication>
#include <QQmlEngine>

using namespace DesktopHelpers;

// The shortcut step on a real X server: keys typed with xdotool are recorded and grabbed,
// and a suggestion that another client holds is refused.
class FirstRunX11Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recordingOnTheDesktop()
    {
        TempSettings temp;
        const auto settings = SettingsValues::openDomain(QStringLiteral("first-run-x11"));
        Preferences prefs(settings, [] { return QStringList(); });
        X11HotkeyGrabber grabber;
        GlobalShortcuts shortcuts(grabber, *settings);
        int checks = 0;
        // Counts runs of the check through a reference, which tells a recorded key press from one
        // that triggers the shortcut.
        shortcuts.onKeyDown(ShortcutName::checkText, [&] { ++checks; });
        FakeTrustCheck trust;
        AccessibilityStatus access(trust);
        FakeLoginItem loginItem;

        // Another client holds Ctrl+Alt+Y (Control 4 + Mod1 8).
        Helper other(QStringLiteral(FEXLO_TEST_GRABBER), {QStringLiteral("y"), QStringLiteral("12")});
        // Waits until the helper really holds the combination. Without this the application could
        // grab it first and the refusal below would not happen.
        QCOMPARE(other.waitForLine(QString()), QStringLiteral("grabbed"));

        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        std::unique_ptr<QWidget> window = FirstRunWindows::onboarding(
            engine, {&prefs, &shortcuts, &grabber, &access, &loginItem}, {}, 1);
        auto *host = qobject_cast<QuickWindowHost *>(window.get());
        auto *model = qobject_cast<OnboardingViewModel *>(host->viewModel());
        window->show();
        window->activateWindow();
        // The typed keys go to the window with the keyboard focus, so it has to be active before
        // anything is typed.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));

        model->useSuggestion();
        // A refused suggestion must leave no shortcut behind, and the recorder's message names the
        // combination that was taken.
        QVERIFY(!model->hasShortcut());
        QCOMPARE(model->recorder()->message(),
                 QStringLiteral("Ctrl+Alt+Y is taken by another application. Press another combination."));

        model->recorder()->startRecording();
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+u")});
        // The key travels through the X server and comes back as an event, so the result is polled
        // for.
        QTRY_COMPARE(shortcuts.shortcut(ShortcutName::checkText),
                     std::optional(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_U)));
        QVERIFY(!model->recorder()->recording());
        QVERIFY(shortcuts.isRegistered(ShortcutName::checkText));
        // The press that recorded the combination must not also run the check.
        QCOMPARE(checks, 0);

        // Now it is a global shortcut: pressed anywhere, it runs the check.
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+u")});
        QTRY_COMPARE(checks, 1);
    }
};

FEXLO_TEST_X11(FirstRunX11Test)
#include "FirstRunX11Test.moc"
