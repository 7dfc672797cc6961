#include "app/services/APIRouter.h"
#include "app/settings/SettingsViewModel.h"
#include "app/settings/SettingsWindow.h"
#include "app/windows/FirstRunWindows.h"
#include "app/windows/QuickWindowHost.h"
#include "tests/app/platform/DesktopHelpers.h"
#include "tests/app/qa/ServiceStandIn.h"
#include "tests/app/settings/SettingsFixture.h"
#include "tests/app/shell/ProgramRun.h"
#include "tests/app/shell/QuietBus.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/SettingsFileValue.h"
#include "tests/support/TestAPI.h"
#include "tests/support/TestRegistry.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QRegularExpression>

using namespace DesktopHelpers;
using Answer = LoopbackHttpServer::Answer;

namespace {

const QString consentTitle = QStringLiteral("AI services");
const QString settingsTitle = QStringLiteral("Quendix Settings");
// The sentences checked one after the other.
const QStringList sentences{QStringLiteral("She go to school yesterday."), QStringLiteral("He go to work yesterday."),
                            QStringLiteral("They goes home early."), QStringLiteral("We was late again.")};
// What the service's answers explain: only its answers show it.
const QString served = QStringLiteral("Explained by the service on loopback.");
const QString oldShortcut = QStringLiteral("Ctrl+Alt+Y");
const QString newShortcut = QStringLiteral("Ctrl+Alt+U");

QByteArray event(const QByteArray &name, const QJsonObject &data)
{
    return ServiceStandIn::sse(name, QJsonDocument(data).toJson(QJsonDocument::Compact));
}

// The service on loopback: healthy, and a fix for every check.
void serve(LoopbackHttpServer &server)
{
    server.setHandler([](const LoopbackHttpServer::Request &request) {
        if (request.path == "/health")
            return Answer::json(200, R"({"ok":true})");
        if (request.path == "/correct") {
            const QString fixed = QStringLiteral("Fixed by the service.");
            const QJsonObject result{{"corrected", fixed},
                                     {"mode", "check"},
                                     {"mistake", QJsonObject{{"wrong", "go"}, {"fix", "went"}, {"category", "verb_tense"},
                                                             {"explanation", served}}}};
            return Answer::events().write(event("delta", {{"text", fixed}}) + event("result", result)
                                          + event("done", {{"ms", 200}, {"ttft_ms", 40}, {"run_id", "run-settings"}}));
        }
        return Answer::json(404, R"({"error":"not_found"})");
    });
}

// The first visible item, in item order, that `matches`.
QQuickItem *findItem(QQuickItem *root, const std::function<bool(QQuickItem *)> &matches)
{
    if (!root->isVisible())
        return nullptr;
    if (matches(root))
        return root;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findItem(child, matches))
            return found;
    }
    return nullptr;
}

std::function<bool(QQuickItem *)> withText(const QString &text)
{
    return [text](QQuickItem *item) { return item->property("text").toString() == text; };
}
std::function<bool(QQuickItem *)> named(const QString &name)
{
    return [name](QQuickItem *item) { return item->objectName() == name; };
}

// Where an item sits in a window made here as the program makes it, with the same
// fonts on the same display: the window's size and the item's centre.
struct Spot
{
    QSize window;
    QPoint centre;
};

Spot spotIn(QWidget &window, const std::function<bool(QQuickItem *)> &matches)
{
    auto *host = qobject_cast<QuickWindowHost *>(&window);
    // Not to be taken for the program's windows.
    window.setWindowTitle(QStringLiteral("layout copy"));
    window.show();
    if (!host || !QTest::qWaitForWindowExposed(&window))
        return {};
    // Positioners place their children when the scene is next drawn.
    window.grab();
    QQuickItem *item = findItem(host->view(), matches);
    if (!item)
        return {};
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    return {window.size(), centre.toPoint()};
}

// The consent window's "Not now".
Spot notNowButton()
{
    FirstRunFixture fixture;
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    std::unique_ptr<QWidget> window = FirstRunWindows::consent(engine, fixture.prefs, fixture.routes());
    return spotIn(*window, withText(QStringLiteral("Not now")));
}

// An item of a settings pane, in the state the program shows it: AI off, the check
// shortcut set, the translate shortcut at its default.
Spot settingsItem(SettingsPane pane, const std::function<bool(QQuickItem *)> &matches)
{
    SettingsFixture f;
    f.prefs.setAiConsentAsked(true);
    f.shortcuts.setShortcut(ShortcutName::checkText, QKeySequence::fromString(oldShortcut)[0]);
    f.standard->setValue(SettingsViewModel::tabKey, SettingsPanes::rawValue(pane));
    APIRouter::Backends backends;
    backends.makeOffline = [] { return std::make_shared<TestAPI>(); };
    APIRouter router(f.prefs, std::move(backends));
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    std::unique_ptr<QWidget> window = SettingsWindow::make(engine, f.windowServices(router));
    return spotIn(*window, matches);
}

} // namespace

// The settings window in the running program, against the service on loopback: the user
// says "Not now" to AI at the consent sheet, so a check stays on this machine; turning
// AI on in Settings → Advanced sends the next check to the service; a check shortcut
// recorded in General works at once, and the old one is let go.
class SettingsProgramTest : public QObject
{
    Q_OBJECT

    LoopbackHttpServer server;
    QuietBus bus;
    ProgramRun program;
    std::unique_ptr<Helper> field;
    QString fieldWindow;
    Spot notNow;
    Spot useAI;
    Spot changeCheckShortcut;
    // Each step starts where the one before ended.
    bool stepFailed = false;

    QVariant stored(const QString &key) { return settingsFileValue(program.settingsFile(), key); }
    // Whether the service was asked to correct `text`.
    bool corrected(const QString &text) const
    {
        const auto &requests = server.requests();
        return std::any_of(requests.cbegin(), requests.cend(), [&](const auto &r) {
            return r.path == "/correct"
                && QJsonDocument::fromJson(r.body).object().value(QStringLiteral("text")).toString() == text;
        });
    }
    QString settingsText()
    {
        return program.newestObserved(QStringLiteral("window text: ") + settingsTitle + QStringLiteral(" | "));
    }
    bool waitForSettingsText(const QString &text)
    {
        return AsyncTest::waitUntil([&] { return settingsText().contains(text); }, std::chrono::seconds(15));
    }
    QString requestLog() const
    {
        QString log;
        for (const auto &r : server.requests())
            log += QString::fromUtf8(r.path) + QLatin1Char(' ') + QString::fromUtf8(r.body.left(200)) + QLatin1Char('\n');
        return log;
    }
    // What a failed step saw, the shortest first: a test's message is cut after about a
    // thousand characters.
    QString failure()
    {
        const QStringList lines = program.standardError().split(QLatin1Char('\n'));
        const QString own = lines.filter(QRegularExpression(QStringLiteral("^(?!ai.tessolt.fexlo.mac.observe)")))
                                .join(QLatin1Char('\n'))
                                .right(1500);
        const QString focused = QString::fromUtf8(
            run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow"), QStringLiteral("getwindowname")}));
        return QStringLiteral("focus: ") + focused.trimmed() + QStringLiteral("\nsettings: ") + settingsText().left(300)
            + QStringLiteral("\n") + program.newestPanelLine().left(200) + QStringLiteral("\n---\n") + own;
    }

    static void press(const QString &keys) { xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys}); }
    static void activate(const QString &window) { xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window}); }
    // Clicks the spot in the program's window of this title once that window has the
    // size of the copy the spot was found in.
    static bool click(const QString &title, const Spot &spot)
    {
        const QString window = windowsNamed(title).value(0);
        if (window.isEmpty() || !AsyncTest::waitUntil([&] { return windowSize(window) == spot.window; }))
            return false;
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(spot.centre.x()),
                 QString::number(spot.centre.y()), QStringLiteral("click"), QStringLiteral("1")});
        return true;
    }

    // The text field in front holding `text`, selected as a user would, so that the field
    // offers it as the primary selection the check reads. Each check types a sentence of
    // its own: the same selection in the same window soon after would only show the last
    // answer again.
    bool selectInTheField(const QString &text)
    {
        activate(fieldWindow);
        press(QStringLiteral("ctrl+a"));
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
        if (!AsyncTest::waitUntil([&] { return field->lines().endsWith(QStringLiteral("text:") + text); }))
            return false;
        press(QStringLiteral("ctrl+a"));
        return AsyncTest::waitUntil([&] {
            return run(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("primary")})
                == text.toUtf8();
        });
    }
    // Waits for the panel's answer to `text` that shows `part`.
    bool waitForAnswer(const QString &text, const QString &part)
    {
        return AsyncTest::waitUntil([&] {
            const QString line = program.newestPanelLine();
            return line.startsWith(QStringLiteral("panel text: ") + text) && line.contains(part);
        }, std::chrono::seconds(20));
    }
    // Checks `text` with a shortcut: true once the service's answer to it shows.
    bool checkWithServer(const QString &keys, const QString &text)
    {
        if (!selectInTheField(text))
            return false;
        press(keys);
        return waitForAnswer(text, served);
    }
    bool closePanel()
    {
        press(QStringLiteral("Escape"));
        return AsyncTest::waitUntil([&] { return program.newestPanelLine() == QLatin1String("panel hidden"); },
                                    std::chrono::seconds(15));
    }
    // The settings window in front, showing the pane of Ctrl+<digit>.
    bool showPane(const QString &digit, const QString &text)
    {
        const QString window = windowsNamed(settingsTitle).value(0);
        if (window.isEmpty())
            return false;
        activate(window);
        press(QStringLiteral("ctrl+") + digit);
        return waitForSettingsText(text);
    }

private Q_SLOTS:
    void initTestCase()
    {
        notNow = notNowButton();
        QVERIFY(notNow.window.isValid());
        useAI = settingsItem(SettingsPane::advanced, named(QStringLiteral("settings.useAI")));
        QVERIFY(useAI.window.isValid());
        changeCheckShortcut = settingsItem(SettingsPane::general, withText(QStringLiteral("Change")));
        QVERIFY(changeCheckShortcut.window.isValid());

        serve(server);
        QVERIFY(!bus.address().isEmpty());
        {
            QSettings standard(program.settingsFile(), QSettings::IniFormat);
            standard.setValue(QStringLiteral("baseURL"), server.baseUrl().toString());
            standard.setValue(QStringLiteral("aiConsentAsked"), false);
            standard.setValue(QStringLiteral("globalShortcuts/checkText"), oldShortcut);
        }
        field = std::make_unique<Helper>(QStringLiteral(FEXLO_TEST_FIELD), QStringList{QStringLiteral("--text"), QString()});
        const QString ready = field->waitForLine(QStringLiteral("ready "));
        QVERIFY(!ready.isNull());
        fieldWindow = ready.mid(6);

        QProcessEnvironment env = program.environment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        env.insert(QStringLiteral("QT_LOGGING_RULES"),
                   QStringLiteral("ai.tessolt.fexlo.mac.observe.debug=true;ai.tessolt.fexlo.fix.info=true;"
                                  "ai.tessolt.fexlo.mac.panel.info=true"));
        program.start({}, env);
        QVERIFY2(AsyncTest::waitUntil([&] {
            return program.standardError().contains(QLatin1String("watchdog started: checkText=ok"));
        }, std::chrono::seconds(20)), qPrintable(program.standardError()));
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

    // "Not now": asked, and no AI, so the check is answered here, and says so.
    void notNowKeepsChecksOnThisMachine()
    {
        QVERIFY2(AsyncTest::waitUntil([] { return windowsNamed(consentTitle).size() == 1; }, std::chrono::seconds(20)),
                 qPrintable(failure()));
        QVERIFY2(click(consentTitle, notNow), qPrintable(failure()));
        QVERIFY2(AsyncTest::waitUntil([] { return windowsNamed(consentTitle).isEmpty(); }), qPrintable(failure()));
        QVERIFY2(AsyncTest::waitUntil([&] { return stored(QStringLiteral("aiConsentAsked")).toBool(); }),
                 qPrintable(failure()));
        QCOMPARE(stored(QStringLiteral("aiConsentVersion")).toInt(), 0);

        QVERIFY(selectInTheField(sentences.at(0)));
        press(QStringLiteral("ctrl+alt+y"));
        QVERIFY2(waitForAnswer(sentences.at(0), QStringLiteral("Offline — this is a local answer, not the AI.")),
                 qPrintable(failure()));
        QVERIFY2(!corrected(sentences.at(0)), qPrintable(requestLog()));
    }

    // Ctrl+, from the panel opens the settings; Advanced's switch turns AI on, and the
    // next check is the service's.
    void advancedTurnsAIOn()
    {
        press(QStringLiteral("ctrl+comma"));
        QVERIFY2(AsyncTest::waitUntil([] { return windowsNamed(settingsTitle).size() == 1; }, std::chrono::seconds(15)),
                 qPrintable(failure()));
        QVERIFY2(showPane(QStringLiteral("4"), QStringLiteral("Use AI services")), qPrintable(failure()));
        QVERIFY2(click(settingsTitle, useAI), qPrintable(failure()));
        QVERIFY2(AsyncTest::waitUntil([&] { return stored(QStringLiteral("aiConsentVersion")).toInt() == 1; }),
                 qPrintable(failure()));

        QVERIFY2(checkWithServer(QStringLiteral("ctrl+alt+y"), sentences.at(1)), qPrintable(failure()));
        QVERIFY2(corrected(sentences.at(1)), qPrintable(requestLog()));
        QVERIFY2(closePanel(), qPrintable(failure()));
    }

    // General's recorder takes a new check shortcut; it checks at once.
    void recordedShortcutWorksAtOnce()
    {
        QVERIFY2(showPane(QStringLiteral("1"), QStringLiteral("Change")), qPrintable(failure()));
        QVERIFY2(click(settingsTitle, changeCheckShortcut), qPrintable(failure()));
        QVERIFY2(waitForSettingsText(QStringLiteral("Cancel")), qPrintable(failure()));
        press(QStringLiteral("ctrl+alt+u"));
        const QString key = QStringLiteral("globalShortcuts/checkText");
        QVERIFY2(AsyncTest::waitUntil([&] { return stored(key).toString() == newShortcut; }),
                 qPrintable(stored(key).toString() + QLatin1Char('\n') + failure()));

        QVERIFY2(checkWithServer(QStringLiteral("ctrl+alt+u"), sentences.at(2)), qPrintable(failure()));
        QVERIFY2(corrected(sentences.at(2)), qPrintable(requestLog()));
        QVERIFY2(closePanel(), qPrintable(failure()));
    }

    // The old combination is free: another client can take it, and gets its presses.
    void oldShortcutIsLetGo()
    {
        // Control and Alt (Mod1).
        Helper grabber(QStringLiteral(FEXLO_TEST_GRABBER), {QStringLiteral("y"), QStringLiteral("12")});
        QCOMPARE(grabber.waitForLine(QString()), QStringLiteral("grabbed"));
        QVERIFY(selectInTheField(sentences.at(3)));
        press(QStringLiteral("ctrl+alt+y"));
        QVERIFY2(!grabber.waitForLine(QStringLiteral("pressed")).isNull(), qPrintable(failure()));
        QVERIFY2(!corrected(sentences.at(3)), qPrintable(requestLog()));
        QCOMPARE(program.newestPanelLine(), QStringLiteral("panel hidden"));
    }
};

FEXLO_TEST_X11(SettingsProgramTest)
#include "SettingsProgramTest.moc"
