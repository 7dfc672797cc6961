#include "app/store/ModelContainer.h"
#include "app/store/StoreQueries.h"
#include "app/platform/x11/X11DesktopApps.h"
#include "tests/app/platform/DesktopHelpers.h"
#include "tests/app/qa/ServiceStandIn.h"
#include "tests/app/shell/ProgramRun.h"
#include "tests/app/shell/QuietBus.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestRegistry.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace DesktopHelpers;
using Answer = LoopbackHttpServer::Answer;

namespace {

const QString typed = QStringLiteral("Yesterday I go home");
const QString liveFix = QStringLiteral("Yesterday I went home.");
const QString alternative = QStringLiteral("Yesterday I went back home.");
const QString meaning = QStringLiteral("Eve gittim.");

QByteArray event(const QByteArray &name, const QJsonObject &data)
{
    return "event: " + name + "\ndata: " + QJsonDocument(data).toJson(QJsonDocument::Compact) + "\n\n";
}

// The service on loopback: a correction with two "Did you mean" sentences and a saved
// mistake, speech with phrase meanings, and feedback taken.
void serve(LoopbackHttpServer &server)
{
    server.setHandler([](const LoopbackHttpServer::Request &request) {
        if (request.path == "/health")
            return Answer::json(200, R"({"ok":true})");
        if (request.path == "/correct") {
            const QJsonObject result{
                {"corrected", liveFix},
                {"mode", "check"},
                {"mistake", QJsonObject{{"wrong", "I go"}, {"fix", "I went"}, {"category", "verb_tense"},
                                        {"explanation", "Past tense for yesterday: went."}}},
                {"did_you_mean", QJsonArray{QJsonObject{{"label", "Back home"}, {"sentence", alternative}},
                                            QJsonObject{{"label", "Going"}, {"sentence", "Yesterday I was going home."}}}}};
            return Answer::events()
                .write(event("delta", {{"text", "Yesterday I"}}))
                .pause(std::chrono::milliseconds(100))
                .write(event("delta", {{"text", " went home."}}) + event("result", result)
                       + event("saved", {{"mistake_id", 41}})
                       + event("done", {{"ms", 300}, {"ttft_ms", 50}, {"run_id", "run-actions"}}));
        }
        const QJsonArray phrases{QJsonObject{{"en", "Yesterday"}, {"tr", "Dün"}},
                                 QJsonObject{{"en", "I went home."}, {"tr", meaning}}};
        if (request.path == "/speak") {
            const QJsonObject speech{
                {"audio_base64", QString::fromLatin1(ServiceStandIn::silentWav().toBase64())},
                {"words", QJsonArray{QJsonObject{{"word", "Yesterday"}, {"start_ms", 0}, {"end_ms", 40}, {"char_start", 0},
                                                 {"char_end", 9}}}},
                {"duration_ms", 100},
                {"phrases", phrases}};
            return Answer::json(200, QJsonDocument(speech).toJson(QJsonDocument::Compact));
        }
        if (request.path == "/align")
            return Answer::json(200, QJsonDocument(QJsonObject{{"phrases", phrases}}).toJson(QJsonDocument::Compact));
        if (request.path == "/feedback")
            return Answer::json(200, R"({"ok":true})");
        return Answer::json(404, R"({"error":"not_found"})");
    });
}

} // namespace

// The result's actions in the real program on a desktop, against the service on
// loopback: Listen shows the fix as phrases with their meanings, retry from memory grades
// each rewrite and counts it in the store, and a picked "Did you mean" sentence replaces
// the fix, is told to the service and is what Ctrl+Return pastes into the other window.
class ResultActionsProgramTest : public QObject
{
    Q_OBJECT

    ProgramRun *m_program = nullptr;

    QStringList observed() { return m_program->observed(); }
    // The newest panel line.
    QString panel()
    {
        const QStringList lines = observed().filter(QStringLiteral("panel text: "));
        return lines.isEmpty() ? QString() : lines.last();
    }
    bool waitForPanel(const std::function<bool(const QString &)> &matches)
    {
        return AsyncTest::waitUntil([&] { return matches(panel()); }, std::chrono::seconds(20));
    }
    QString failure() { return panel() + QStringLiteral("\n---\n") + m_program->standardError().right(4000); }

    static bool requested(const LoopbackHttpServer &server, const QByteArray &path)
    {
        const auto &requests = server.requests();
        return std::any_of(requests.cbegin(), requests.cend(), [&](const auto &r) { return r.path == path; });
    }

    void press(const QString &keys) { xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys}); }
    void type(const QString &text) { xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text}); }

private Q_SLOTS:
    void listenRetryAndAlternative()
    {
        LoopbackHttpServer server;
        serve(server);
        QuietBus bus;
        QVERIFY(!bus.address().isEmpty());

        ProgramRun program;
        m_program = &program;
        {
            QSettings standard(program.settingsFile(), QSettings::IniFormat);
            standard.setValue(QStringLiteral("globalShortcuts/checkText"), QStringLiteral("Ctrl+Alt+Y"));
            standard.setValue(QStringLiteral("baseURL"), server.baseUrl().toString());
            standard.setValue(QStringLiteral("aiConsentVersion"), 1);
        }
        QProcessEnvironment env = program.environment();
        const QString storePath = env.value(QStringLiteral("XDG_DATA_HOME")) + QStringLiteral("/Fexlo/store.sqlite");

        Helper entry(QStringLiteral("zenity"), {QStringLiteral("--entry"), QStringLiteral("--title=Note"),
                                                QStringLiteral("--text=Note"), QStringLiteral("--entry-text=") + typed});
        X11DesktopApps desktop;
        // On a busy machine the window can map before the window manager hands out the
        // focus; ask for it again now and then, as a click on the window would.
        QElapsedTimer sinceNudge;
        sinceNudge.start();
        QVERIFY(AsyncTest::waitUntil([&] {
            const auto front = desktop.frontmost();
            if (front && front->pid == entry.pid())
                return true;
            if (sinceNudge.elapsed() > 3000) {
                sinceNudge.restart();
                xdotool({QStringLiteral("search"), QStringLiteral("--pid"), QString::number(entry.pid()),
                         QStringLiteral("windowactivate")});
            }
            return false;
        }, std::chrono::seconds(40)));

        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("ai.tessolt.fexlo.mac.observe.debug=true"));
        program.start({}, env);
        QVERIFY2(AsyncTest::waitUntil([&] {
            return program.standardError().contains(QLatin1String("watchdog started: checkText=ok"));
        }, std::chrono::seconds(20)), qPrintable(program.standardError()));
        QVERIFY2(AsyncTest::waitUntil([&] { return requested(server, "/me"); }, std::chrono::seconds(20)),
                 qPrintable(program.standardError()));

        // The check: the service's fix, not an offline one, with its "Did you mean" rows.
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+y")});
        // The finished answer eases in from transparent: wait for its rows, not its frame.
        QVERIFY2(waitForPanel([&](const QString &line) {
            return line.contains(QLatin1String(" | Copy | ")) && line.contains(alternative);
        }), qPrintable(failure()));
        QVERIFY2(!panel().contains(QStringLiteral("Offline")), qPrintable(failure()));

        // Listen: the service speaks the fix and the panel shows its phrases with meanings.
        press(QStringLiteral("ctrl+p"));
        QVERIFY2(AsyncTest::waitUntil([&] { return requested(server, "/speak"); }, std::chrono::seconds(15)),
                 qPrintable(failure()));
        QVERIFY2(waitForPanel([](const QString &line) { return line.contains(meaning) && line.contains(QStringLiteral("Dün")); }),
                 qPrintable(failure()));

        // Retry from memory: a wrong rewrite, then a right one, each graded and counted.
        press(QStringLiteral("ctrl+r"));
        QVERIFY2(waitForPanel([](const QString &line) { return line.startsWith(QLatin1String("panel text: Write it again from memory")); }),
                 qPrintable(failure()));
        const auto retries = [&](qint64 all, qint64 right) {
            return AsyncTest::waitUntil([&] {
                auto container = makeModelContainer(false, storePath);
                const auto mistakes = allMistakes(container->mainContext());
                return mistakes.size() == 1 && mistakes.first()->retries == all && mistakes.first()->retriesCorrect == right;
            }, std::chrono::seconds(15));
        };
        type(QStringLiteral("Yesterday I go home."));
        press(QStringLiteral("Return"));
        QVERIFY2(retries(1, 0), qPrintable(failure()));
        press(QStringLiteral("ctrl+a"));
        type(liveFix);
        press(QStringLiteral("Return"));
        QVERIFY2(retries(2, 1), qPrintable(failure()));
        {
            // The service's mistake id came with the answer: nothing is left to push.
            auto container = makeModelContainer(false, storePath);
            const auto mistake = allMistakes(container->mainContext()).value(0);
            QVERIFY(mistake);
            QCOMPARE(mistake->remoteID, std::optional<qint64>(41));
            QVERIFY(!mistake->needsSync);
        }

        // Out of retry, the first "Did you mean" sentence replaces the fix and is told to
        // the service.
        press(QStringLiteral("Escape"));
        QVERIFY2(waitForPanel([](const QString &line) { return line.contains(QLatin1String(" | Copy | ")); }),
                 qPrintable(failure()));
        press(QStringLiteral("ctrl+1"));
        // The fix is drawn as a change of the original: "go" struck out, "went back" put in.
        QVERIFY2(waitForPanel([](const QString &line) { return line.contains(QStringLiteral("go went back home.")); }),
                 qPrintable(failure()));
        QVERIFY2(AsyncTest::waitUntil([&] { return requested(server, "/feedback"); }, std::chrono::seconds(15)),
                 qPrintable(failure()));
        const auto &requests = server.requests();
        const auto feedback = std::find_if(requests.cbegin(), requests.cend(), [](const auto &r) { return r.path == "/feedback"; });
        const QJsonObject sent = QJsonDocument::fromJson(feedback->body).object();
        QCOMPARE(sent.value(QStringLiteral("run_id")).toString(), QStringLiteral("run-actions"));
        QVERIFY2(feedback->body.contains(alternative.toUtf8()), feedback->body.constData());

        // Ctrl+Return pastes the picked sentence. The entry selected its text when it first
        // took the focus; after the panel has had it for a while, the paste lands at the end.
        press(QStringLiteral("ctrl+Return"));
        QVERIFY2(AsyncTest::waitUntil([&] { return observed().contains(QStringLiteral("panel hidden")); }, std::chrono::seconds(15)),
                 qPrintable(failure()));
        QTest::qWait(1500);
        xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        QVERIFY2(entry.waitForLine(QString()).endsWith(alternative), qPrintable(entry.lines().join(QLatin1Char('\n')) + failure()));
        m_program = nullptr;
    }
};

FEXLO_TEST_X11(ResultActionsProgramTest)
#include "ResultActionsProgramTest.moc"
