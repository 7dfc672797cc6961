#include "app/services/GlobalShortcuts.h"
#include "app/windows/FirstRunWindows.h"
#include "app/windows/OnboardingViewModel.h"
#include "app/windows/QuickWindowHost.h"
#include "tests/app/platform/DesktopHelpers.h"
#include "tests/app/shell/ProgramRun.h"
#include "tests/app/windows/FirstRunFixture.h"
#include "tests/support/SettingsFileValue.h"
#include "tests/support/TestRegistry.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QRegularExpression>

using namespace DesktopHelpers;

namespace {

const QString onboardingTitle = QStringLiteral("Welcome to Quendix");
const QString consentTitle = QStringLiteral("AI services");
const QString panelTitle = QStringLiteral("Fexlo");
// The text the other application has selected when the shortcut is pressed.
const QString selectedText = QStringLiteral("She go to school yesterday.");

// Makes the window the active one, so that typed keys reach it.
void activate(const QString &window)
{
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
}

void pressKeys(const QString &keys)
{
    xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
}

// The item whose `model` property is this object.
QQuickItem *itemShowing(QQuickItem *root, QObject *model)
{
    if (root->property("model").value<QObject *>() == model)
        return root;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = itemShowing(child, model))
            return found;
    }
    return nullptr;
}

struct RecorderSpot
{
    QSize windowSize;
    QPoint centre;
};

// Where the shortcut recorder sits on step 1 of a new onboarding window: the same view,
// laid out here with the same fonts on the same display.
RecorderSpot recorderOnStepOne()
{
    FirstRunFixture fixture;
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    std::unique_ptr<QWidget> window = FirstRunWindows::onboarding(
        engine, {&fixture.prefs, &fixture.shortcuts, &fixture.grabber, &fixture.access, &fixture.loginItem},
        fixture.routes(), 1);
    auto *host = qobject_cast<QuickWindowHost *>(window.get());
    auto *model = qobject_cast<OnboardingViewModel *>(host->viewModel());
    // Not to be taken for the program's window.
    window->setWindowTitle(QStringLiteral("onboarding layout"));
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return {};
    // Positioners place their children when the scene is next drawn.
    window->grab();
    QQuickItem *field = itemShowing(host->view(), model->recorder());
    if (!field || field->childItems().isEmpty())
        return {};
    // The field's first child is the box that starts recording when clicked.
    QQuickItem *box = field->childItems().first();
    const QPointF centre = box->mapToScene(QPointF(box->width() / 2, box->height() / 2));
    return {window->size(), centre.toPoint()};
}

} // namespace

// The program from a new user's first start to a first check, on a private desktop: the
// onboarding window opens by itself, a shortcut is recorded by typing it, the steps are
// walked with the keyboard, consent is given, the empty panel opens, and the recorded
// shortcut then opens the panel on the text selected in another application.
class FirstRunProgramTest : public QObject
{
    Q_OBJECT

    ProgramRun program;
    QString settingsFile;
    RecorderSpot recorder;
    // Each step starts where the one before ended.
    bool stepFailed = false;
    std::unique_ptr<Helper> field;

    QVariant stored(const QString &key) const
    {
        return settingsFileValue(settingsFile, key);
    }

    QString diagnostics() { return program.standardError(); }

private Q_SLOTS:
    void initTestCase()
    {
        recorder = recorderOnStepOne();
        QVERIFY(recorder.windowSize.isValid());
        QProcessEnvironment env = program.environment();
        // A domain with nothing in it but the address of a closed port on this machine,
        // so that the router's checks stay here.
        settingsFile = env.value(QStringLiteral("XDG_CONFIG_HOME")) + QStringLiteral("/ai.tessolt.fexlo.mac.ini");
        {
            QSettings settings(settingsFile, QSettings::IniFormat);
            const QVariant server = settings.value(QStringLiteral("baseURL"));
            settings.clear();
            settings.setValue(QStringLiteral("baseURL"), server);
        }
        QVERIFY(!stored(QStringLiteral("onboardingDone")).isValid());
        env.insert(QStringLiteral("QT_LOGGING_RULES"),
                   QStringLiteral("ai.tessolt.fexlo.fix.info=true;ai.tessolt.fexlo.mac.panel.info=true"));
        program.start({}, env);
    }

    void init()
    {
        if (stepFailed)
            QSKIP("an earlier step failed");
    }
    void cleanup() { stepFailed = stepFailed || QTest::currentTestFailed(); }

    void cleanupTestCase()
    {
        if (field)
            field->stop();
        if (program.process().state() != QProcess::NotRunning) {
            program.process().terminate();
            program.waitForExit();
        }
    }

    void onboardingOpensAtStart()
    {
        QVERIFY2(AsyncTest::waitUntil([] { return windowsNamed(onboardingTitle).size() == 1; }, 20s),
                 qPrintable(diagnostics()));
        QCOMPARE(windowsNamed(consentTitle).size(), 0);
        QCOMPARE(windowsNamed(panelTitle).size(), 0);
    }

    void typedShortcutIsRecorded()
    {
        const QString window = windowsNamed(onboardingTitle).value(0);
        activate(window);
        pressKeys(QStringLiteral("Return"));
        // Step 1 is drawn as the copy laid out here.
        QVERIFY2(AsyncTest::waitUntil([&] { return windowFrame(window).size() == recorder.windowSize; }),
                 qPrintable(QStringLiteral("onboarding %1x%2, step 1 laid out %3x%4")
                                .arg(windowFrame(window).width())
                                .arg(windowFrame(window).height())
                                .arg(recorder.windowSize.width())
                                .arg(recorder.windowSize.height())));

        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(recorder.centre.x()),
                 QString::number(recorder.centre.y()), QStringLiteral("click"), QStringLiteral("1")});
        pressKeys(QStringLiteral("ctrl+alt+u"));
        const QString key = GlobalShortcuts::settingsKey(ShortcutName::checkText);
        QVERIFY2(AsyncTest::waitUntil([&] { return stored(key).toString() == QLatin1String("Ctrl+Alt+U"); }),
                 qPrintable(stored(key).toString() + QLatin1Char('\n') + diagnostics()));
    }

    void stepsEndInTheConsentSheet()
    {
        const QString window = windowsNamed(onboardingTitle).value(0);
        activate(window);
        // Step 1 goes on to the permission step, granted on this desktop, then to starting
        // at login, whose "Try It Now" finishes.
        for (int press = 0; press < 3; ++press)
            pressKeys(QStringLiteral("Return"));
        QVERIFY2(AsyncTest::waitUntil([] { return windowsNamed(consentTitle).size() == 1; }, 15s),
                 qPrintable(diagnostics()));
        QCOMPARE(windowsNamed(onboardingTitle).size(), 0);
        // The program writes its settings file soon after, not at the moment the window shows.
        QVERIFY2(AsyncTest::waitUntil([&] { return stored(QStringLiteral("onboardingDone")).toBool(); }),
                 qPrintable(diagnostics()));
        QVERIFY(!stored(QStringLiteral("aiConsentAsked")).toBool());
        QCOMPARE(windowsNamed(panelTitle).size(), 0);
        // Every step was drawn whole as the window grew and shrank with it.
        QVERIFY2(!diagnostics().contains(QStringLiteral("QQuickRenderControl")), qPrintable(diagnostics()));
    }

    void consentOpensTheEmptyPanel()
    {
        activate(windowsNamed(consentTitle).value(0));
        pressKeys(QStringLiteral("Return"));
        QVERIFY2(AsyncTest::waitUntil([] { return windowsNamed(panelTitle).size() == 1; }, 15s),
                 qPrintable(diagnostics()));
        QCOMPARE(windowsNamed(consentTitle).size(), 0);
        QVERIFY2(AsyncTest::waitUntil([&] {
                     return stored(QStringLiteral("aiConsentVersion")).toInt() == 1
                         && stored(QStringLiteral("aiConsentAsked")).toBool();
                 }),
                 qPrintable(diagnostics()));
        QVERIFY(AsyncTest::waitUntil([&] { return diagnostics().contains(QStringLiteral("panel shown")); }));
        // Empty: nothing was sent to be fixed.
        QVERIFY2(!diagnostics().contains(QStringLiteral("fix start")), qPrintable(diagnostics()));

        activate(windowsNamed(panelTitle).value(0));
        pressKeys(QStringLiteral("Escape"));
        QVERIFY2(AsyncTest::waitUntil([] { return windowsNamed(panelTitle).isEmpty(); }), qPrintable(diagnostics()));
    }

    void recordedShortcutChecksTheSelection()
    {
        field = std::make_unique<Helper>(QStringLiteral(FEXLO_TEST_FIELD), QStringList{QStringLiteral("--text"), selectedText});
        QVERIFY(!field->waitForLine(QStringLiteral("ready")).isNull());
        // Selected as a user would, so that the field offers it as the primary selection.
        pressKeys(QStringLiteral("ctrl+a"));
        QVERIFY(AsyncTest::waitUntil([] {
            return run(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("primary")})
                == selectedText.toUtf8();
        }));
        pressKeys(QStringLiteral("ctrl+alt+u"));
        QVERIFY2(AsyncTest::waitUntil([] { return windowsNamed(panelTitle).size() == 1; }, 15s),
                 qPrintable(diagnostics()));
        const QRegularExpression started(QStringLiteral("fix start mode=\\S+ live=0 chars=%1\\b").arg(selectedText.size()));
        QVERIFY2(AsyncTest::waitUntil([&] { return started.match(diagnostics()).hasMatch(); }),
                 qPrintable(diagnostics()));
        QCOMPARE(program.process().state(), QProcess::Running);
    }
};

FEXLO_TEST_X11(FirstRunProgramTest)
#include "FirstRunProgramTest.moc"
