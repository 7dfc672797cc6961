/*
 * Builds the first-run windows through FirstRunWindows and drives them with key presses sent to
 * the embedded quick widget. Results are read from the view model behind the host, from the
 * preferences and from the fixture's list of route calls, whose order matters. The last test
 * covers a host whose QML can't be loaded.
 */
#include "app/windows/FirstRunWindows.h"
#include "app/windows/OnboardingViewModel.h"
#include "app/windows/QuickWindowHost.h"
#include "app/windows/ShortcutRecorderModel.h"
#include "tests/app/windows/FirstRunFixture.h"
#include "tests/support/TestRegistry.h"

#include <QQmlEngine>
#include <QQuickWidget>
#include <QWidget>

// The windows as the window manager gets them: widgets around the QML, sized to their
// content, with keys reaching the view models' routers.
class FirstRunWindowsTest : public QObject
{
    Q_OBJECT

    static FirstRunWindows::Services services(FirstRunFixture &f)
    {
        // These are pointers into the fixture, so it has to outlive the window built from them.
        return {&f.prefs, &f.shortcuts, &f.grabber, &f.access, &f.loginItem};
    }

private Q_SLOTS:
    void onboardingWalksWithTheKeyboard()
    {
        FirstRunFixture f;
        // With consent not yet asked, finishing onboarding is expected to lead on to the consent
        // window, as the calls at the end show.
        f.prefs.setAiConsentAsked(false);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        std::unique_ptr<QWidget> window = FirstRunWindows::onboarding(engine, services(f), f.routes());
        auto *host = qobject_cast<QuickWindowHost *>(window.get());
        QVERIFY(host);
        auto *model = qobject_cast<OnboardingViewModel *>(host->viewModel());
        QVERIFY(model);
        QCOMPARE(window->windowTitle(), QStringLiteral("Welcome to Quendix"));
        window->setFixedSize(480, 100); // a size of the manager's own is replaced when shown
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCOMPARE(window->size(), host->contentSize());
        QCOMPARE(window->width(), 480);

        QWidget *quick = host->quickWidget();
        // Return acts as the primary button here and moves from step 0 to step 1.
        QTest::keyClick(quick, Qt::Key_Return);
        QCOMPARE(model->step(), 1);
        QTRY_COMPARE(window->size(), host->contentSize());

        // A shortcut recorded from the keyboard.
        model->recorder()->startRecording();
        // While recording, the combination goes to the recorder and is stored as the shortcut; the
        // Return after it moves the step on again.
        QTest::keyClick(quick, Qt::Key_Y, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(f.shortcuts.shortcut(ShortcutName::checkText),
                 std::optional(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_Y)));
        QTest::keyClick(quick, Qt::Key_Return);
        QCOMPARE(model->step(), 2);
        QTest::keyClick(quick, Qt::Key_Return);
        // The first of these two presses leaves step 2, the second finishes at step 3. Onboarding
        // must close before consent opens.
        QTest::keyClick(quick, Qt::Key_Return);
        QCOMPARE(f.calls, (QStringList{"close onboarding", "open consent"}));
        QVERIFY(f.prefs.onboardingDone());
    }

    void consentAgreesOnReturn()
    {
        FirstRunFixture f;
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        std::unique_ptr<QWidget> window = FirstRunWindows::consent(engine, f.prefs, f.routes());
        auto *host = qobject_cast<QuickWindowHost *>(window.get());
        QVERIFY(host);
        QCOMPARE(window->windowTitle(), QStringLiteral("AI services"));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCOMPARE(window->width(), 480);
        QTest::keyClick(host->quickWidget(), Qt::Key_Return);
        QCOMPARE(f.prefs.aiConsentVersion(), 1);
        // The exact order is checked: the sheet closes, the router is refreshed, and only then
        // does the text check run.
        QCOMPARE(f.calls, (QStringList{"close consent", "refresh router", "check text"}));
    }

    void aFileThatDoesNotLoadThrows()
    {
        QQmlEngine engine;
        // The constructor itself must throw, so no half-built host is ever handed to a caller.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 QuickWindowHost(engine, QUrl(QStringLiteral("qrc:/Fexlo/windows/Missing.qml")),
                                                 std::make_unique<QObject>(), QString()));
    }
};

FEXLO_TEST(FirstRunWindowsTest)
#include "FirstRunWindowsTest.moc"
