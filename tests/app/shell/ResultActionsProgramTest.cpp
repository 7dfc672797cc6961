#include "app/store/ModelContainer.h"
#include "app/store/StoreQueries.h"
#include "core/text/NativeLanguage.h"
#include "tests/app/platform/DesktopHelpers.h"
#include "tests/app/platform/DesktopWaits.h"
#include "tests/app/qa/ServiceStandIn.h"
#include "tests/app/shell/ProgramRun.h"
#include "tests/app/shell/QuietBus.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestRegistry.h"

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
const QString nativeMeaning = QStringLiteral("Geçen gün eve döndüm.");

QByteArray event(const QByteArray &name, const QJsonObject &data)
{
    return "event: " + name + "\ndata: " + QJsonDocument(data).toJson(QJsonDocument::Compact) + "\n\n";
}

// The service on loopback: a correction with its meaning, two "Did you mean" sentences
// and a saved mistake, speech with phrase meanings, and feedback taken.
void serve(LoopbackHttpServer &server)
{
    server.setHandler([](const LoopbackHttpServer::Request &request) {
        if (request.path == "/health")
            return Answer::json(200, R"({"ok":true})");
        if (request.path == "/correct") {
            const QJsonObject result{
                {"corrected", liveFix},
                {"mode", "check"},
                {"meaning_tr", nativeMeaning},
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
    QString m_storePath;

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

    // The newest request to `path`, or nothing.
    static std::optional<LoopbackHttpServer::Request> newest(const LoopbackHttpServer &server, const QByteArray &path)
    {
        const auto &requests = server.requests();
        const auto found = std::find_if(requests.crbegin(), requests.crend(), [&](const auto &r) { return r.path == path; });
        return found == requests.crend() ? std::nullopt : std::optional(*found);
    }
    static qsizetype count(const LoopbackHttpServer &server, const QByteArray &path)
    {
        const auto &requests = server.requests();
        return std::count_if(requests.cbegin(), requests.cend(), [&](const auto &r) { return r.path == path; });
    }

    // The one mistake of the scratch store, read afresh.
    std::shared_ptr<MistakeRecord> storedMistake()
    {
        auto container = makeModelContainer(false, m_storePath);
        return allMistakes(container->mainContext()).value(0);
    }

    // Starts the program against `server` with a text entry in front, and checks the
    // entry's text with the global shortcut; returns when the service's answer shows.
    void checkTheEntry(LoopbackHttpServer &server, QuietBus &bus, ProgramRun &program, Helper &entry)
    {
        QVERIFY(!bus.address().isEmpty());
        m_program = &program;
        {
            QSettings standard(program.settingsFile(), QSettings::IniFormat);
            standard.setValue(QStringLiteral("globalShortcuts/checkText"), QStringLiteral("Ctrl+Alt+Y"));
            standard.setValue(QStringLiteral("baseURL"), server.baseUrl().toString());
            standard.setValue(QStringLiteral("aiConsentVersion"), 1);
        }
        QProcessEnvironment env = program.environment();
        m_storePath = env.value(QStringLiteral("XDG_DATA_HOME")) + QStringLiteral("/Fexlo/store.sqlite");

        VERIFY_IN_FRONT(entry.pid());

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
    }

    // A text entry holding the typed sentence, the window the check reads.
    static QStringList entryArguments()
    {
        return {QStringLiteral("--entry"), QStringLiteral("--title=Note"), QStringLiteral("--text=Note"),
                QStringLiteral("--entry-text=") + typed};
    }

    // Ctrl+K: the actions list opens with its search field.
    bool openActions()
    {
        press(QStringLiteral("ctrl+k"));
        return waitForPanel([](const QString &line) { return line.contains(QStringLiteral("Search actions…")); });
    }

private Q_SLOTS:
    void listenRetryAndAlternative()
    {
        LoopbackHttpServer server;
        serve(server);
        QuietBus bus;
        ProgramRun program;
        Helper entry(QStringLiteral("zenity"), entryArguments());
        checkTheEntry(server, bus, program, entry);
        if (QTest::currentTestFailed())
            return;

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
                const auto mistake = storedMistake();
                return mistake && mistake->retries == all && mistake->retriesCorrect == right;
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
            const auto mistake = storedMistake();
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
    // Every action of the list, opened with Ctrl+K and run by the key its row shows (or,
    // for the row without one, by its title in the search field and Return): the list
    // closes, and each does what its title says in the panel and in the store.
    void everyListedActionRunsFromTheList()
    {
        LoopbackHttpServer server;
        serve(server);
        QuietBus bus;
        ProgramRun program;
        Helper entry(QStringLiteral("zenity"), entryArguments());
        checkTheEntry(server, bus, program, entry);
        if (QTest::currentTestFailed())
            return;
        const auto listClosed = [](const QString &line) { return !line.contains(QStringLiteral("Search actions…")); };

        // The whole catalogue for a saved mistake with a meaning and the service's run id.
        QVERIFY2(openActions(), qPrintable(failure()));
        const QString language = NativeLanguage::current().nativeName();
        for (const QString &title : {QStringLiteral("Listen"), QStringLiteral("Copy ") + language,
                                     QStringLiteral("Try again"), QStringLiteral("Explain more"),
                                     QStringLiteral("Mark as known"), QStringLiteral("Wrong?")})
            QVERIFY2(panel().contains(QStringLiteral(" | ") + title + QStringLiteral(" | ")), qPrintable(title + failure()));
        keepDesktop(QStringLiteral("actions-1-list"));

        // Listen (Ctrl+P): the service speaks the fix, and its phrases show with meanings.
        press(QStringLiteral("ctrl+p"));
        QVERIFY2(AsyncTest::waitUntil([&] { return requested(server, "/speak"); }, std::chrono::seconds(15)),
                 qPrintable(failure()));
        QVERIFY2(waitForPanel([&](const QString &line) {
            return listClosed(line) && line.contains(meaning) && line.contains(QStringLiteral("Dün"));
        }), qPrintable(failure()));
        keepDesktop(QStringLiteral("actions-2-listen"));

        // Copy <language> has no key: found by its title, run with Return.
        QVERIFY2(openActions(), qPrintable(failure()));
        type(QStringLiteral("copy"));
        QVERIFY2(waitForPanel([&](const QString &line) {
            return line.contains(QStringLiteral("Copy ") + language) && !line.contains(QLatin1String(" | Listen | "));
        }), qPrintable(failure()));
        press(QStringLiteral("Return"));
        QVERIFY2(waitForPanel(listClosed), qPrintable(failure()));
        QString copied;
        QVERIFY2(AsyncTest::waitUntil([&] {
            QProcess clipboard;
            clipboard.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
            clipboard.waitForFinished(3000);
            copied = QString::fromUtf8(clipboard.readAllStandardOutput());
            return copied == nativeMeaning;
        }, std::chrono::seconds(10)), qPrintable(copied + failure()));
        keepDesktop(QStringLiteral("actions-3-copied"));

        // Explain more (Ctrl+E) opens the longer explanation; the list then offers "less".
        QVERIFY2(openActions(), qPrintable(failure()));
        press(QStringLiteral("ctrl+e"));
        QVERIFY2(waitForPanel([&](const QString &line) {
            return listClosed(line) && line.contains(QLatin1String("Nothing else. One gap at a time."));
        }), qPrintable(failure()));
        QVERIFY2(openActions(), qPrintable(failure()));
        QVERIFY2(panel().contains(QLatin1String(" | Explain less | ")), qPrintable(failure()));
        keepDesktop(QStringLiteral("actions-4-explain-more"));
        press(QStringLiteral("ctrl+e"));
        QVERIFY2(waitForPanel([&](const QString &line) {
            return listClosed(line) && !line.contains(QLatin1String("Nothing else. One gap at a time."));
        }), qPrintable(failure()));

        // Try again (Ctrl+R): the rewrite from memory; Escape goes back to the answer.
        QVERIFY2(openActions(), qPrintable(failure()));
        press(QStringLiteral("ctrl+r"));
        QVERIFY2(waitForPanel([](const QString &line) { return line.startsWith(QLatin1String("panel text: Write it again from memory")); }),
                 qPrintable(failure()));
        keepDesktop(QStringLiteral("actions-5-retry"));
        press(QStringLiteral("Escape"));
        QVERIFY2(waitForPanel([](const QString &line) { return line.contains(QLatin1String(" | Copy | ")); }),
                 qPrintable(failure()));

        // Mark as known (Ctrl+Shift+K): the stored card is pushed half a year out, the panel
        // says it left the drill, and the list no longer offers it.
        QVERIFY2(openActions(), qPrintable(failure()));
        press(QStringLiteral("ctrl+shift+k"));
        QVERIFY2(waitForPanel([&](const QString &line) {
            return listClosed(line) && line.contains(QLatin1String("Not in your drill"));
        }), qPrintable(failure()));
        keepDesktop(QStringLiteral("actions-6-known"));
        {
            const auto mistake = storedMistake();
            QVERIFY(mistake);
            QCOMPARE(mistake->reps, qint64(5));
            QCOMPARE(mistake->intervalDays, qint64(180));
        }
        QVERIFY2(openActions(), qPrintable(failure()));
        QVERIFY2(!panel().contains(QLatin1String("Mark as known")), qPrintable(failure()));
        press(QStringLiteral("Escape"));
        QVERIFY2(waitForPanel(listClosed), qPrintable(failure()));

        // Wrong? (Ctrl+!): the feedback card; "Bad fix" with a note goes to the service for
        // this run, and the panel thanks.
        QVERIFY2(openActions(), qPrintable(failure()));
        press(QStringLiteral("ctrl+exclam"));
        QVERIFY2(waitForPanel([&](const QString &line) {
            return listClosed(line) && line.contains(QLatin1String("How did the fix do?"));
        }), qPrintable(failure()));
        press(QStringLiteral("ctrl+2"));
        QVERIFY2(waitForPanel([](const QString &line) { return line.contains(QLatin1String("Goes into the test set")); }),
                 qPrintable(failure()));
        keepDesktop(QStringLiteral("actions-7-wrong"));
        type(QStringLiteral("too formal"));
        press(QStringLiteral("Return"));
        QVERIFY2(waitForPanel([](const QString &line) {
            return !line.contains(QLatin1String("How did the fix do?")) && line.contains(QLatin1String("Thanks, added to tests"));
        }), qPrintable(failure()));
        keepDesktop(QStringLiteral("actions-8-sent"));
        QVERIFY2(AsyncTest::waitUntil([&] { return requested(server, "/feedback"); }, std::chrono::seconds(15)),
                 qPrintable(failure()));
        const QJsonObject sent = QJsonDocument::fromJson(newest(server, "/feedback")->body).object();
        QCOMPARE(sent.value(QStringLiteral("run_id")).toString(), QStringLiteral("run-actions"));
        QCOMPARE(sent.value(QStringLiteral("verdict")).toString(), QStringLiteral("bad_fix"));
        QCOMPARE(sent.value(QStringLiteral("note")).toString(), QStringLiteral("too formal"));
        QCOMPARE(count(server, "/feedback"), 1);
        m_program = nullptr;
    }
};

FEXLO_TEST_X11(ResultActionsProgramTest)
#include "ResultActionsProgramTest.moc"
