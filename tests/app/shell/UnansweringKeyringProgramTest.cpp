#include "tests/app/platform/DesktopHelpers.h"
#include "tests/app/shell/ProgramRun.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/PrivateSecretService.h"
#include "tests/support/TestRegistry.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace DesktopHelpers;
using namespace std::chrono_literals;
using Answer = LoopbackHttpServer::Answer;

namespace {

const QString typed = QStringLiteral("She go to school");
const QString fixed = QStringLiteral("She goes to school.");

QByteArray serverEvent(const QByteArray &name, const QJsonObject &data)
{
    return "event: " + name + "\ndata: " + QJsonDocument(data).toJson(QJsonDocument::Compact) + "\n\n";
}

// How long the keyring's silence held the program before: its look-ups give up after
// 10 s. A panel or a check that waits for one cannot come sooner than that.
constexpr auto beforeTheKeyringGivesUp = 9s;
const QString gaveUp = QStringLiteral("device token lookup failed");

} // namespace

// The program on a desktop whose Secret Service owns its name and never answers (a
// keyring waiting on an unlock prompt nobody answers). The check shortcut opens the
// panel and a check comes back without waiting for the keyring, every time; and with
// the keyring's answer unknown, no new device account is asked for.
class UnansweringKeyringProgramTest : public QObject
{
    Q_OBJECT

    LoopbackHttpServer m_service;
    qsizetype m_accountsAsked = 0;

    static void press(const QString &keys) { xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys}); }

private Q_SLOTS:
    void initTestCase()
    {
        // The private Secret Service takes the display away from this process, which
        // makes no keychain call of its own; the keys are typed on that display.
        const QByteArray display = qgetenv("DISPLAY");
        PrivateSecretService *secrets = PrivateSecretService::instance();
        QVERIFY2(secrets, "the private bus did not start");
        QVERIFY2(secrets->swallowEveryCall(), "the silent Secret Service did not start");
        qputenv("DISPLAY", display);

        m_service.setHandler([this](const LoopbackHttpServer::Request &request) {
            if (request.path == "/health")
                return Answer::json(200, R"({"ok":true})");
            if (request.path == "/auth/device") {
                ++m_accountsAsked;
                return Answer::json(200, R"({"token":"t-new","user_id":"u-new"})");
            }
            if (request.path == "/me")
                return Answer::json(200, R"({"user_id":"u-1"})");
            if (request.path != "/correct")
                return Answer::json(404, R"({"error":"not_found"})");
            const QJsonObject result{{"corrected", fixed}, {"mode", "check"}};
            return Answer::events().write(serverEvent("delta", {{"text", fixed}}) + serverEvent("result", result)
                                          + serverEvent("done", {{"ms", 30}, {"ttft_ms", 5}, {"run_id", "run-keyring"}}));
        });
    }

    void checkShortcutDoesNotWaitForTheKeyring()
    {
        ProgramRun program;
        {
            QSettings standard(program.settingsFile(), QSettings::IniFormat);
            standard.setValue(QStringLiteral("globalShortcuts/checkText"), QStringLiteral("Ctrl+Alt+Y"));
            standard.setValue(QStringLiteral("baseURL"), m_service.baseUrl().toString());
            standard.setValue(QStringLiteral("aiConsentVersion"), 1);
            standard.setValue(QStringLiteral("userID"), QStringLiteral("u-1"));
        }
        QProcessEnvironment env = program.environment();
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("ai.tessolt.fexlo.mac.observe.debug=true"));
        program.start({QStringLiteral("--in-memory")}, env);
        // The message is kept until the check that shows it has read it.
        QByteArray message;
        const auto failure = [&] {
            message = program.standardError().right(4000).toLocal8Bit();
            return message.constData();
        };
        // Whether `line` came before any look-up gave up, in what the program wrote from `from`.
        const auto beforeAnyGiveUp = [&](qsizetype from, const QString &line) {
            const QString written = program.standardError().mid(from);
            const qsizetype at = written.indexOf(line);
            const qsizetype given = written.indexOf(gaveUp);
            return at >= 0 && (given < 0 || at < given);
        };
        QVERIFY2(AsyncTest::waitUntil([&] {
            return program.standardError().contains(QLatin1String("watchdog started: checkText=ok"));
        }, 20s), failure());
        // With no other window in front there is no selection: the panel opens empty.
        xdotool({QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0")});

        for (int round = 1; round <= 3; ++round) {
            const qsizetype shown = program.observed().filter(QStringLiteral("panel text: ")).size();
            const qsizetype hidden = program.observed().count(QStringLiteral("panel hidden"));
            const qsizetype pressedAt = program.standardError().size();
            press(QStringLiteral("ctrl+alt+y"));
            QVERIFY2(AsyncTest::waitUntil([&] {
                return program.observed().filter(QStringLiteral("panel text: ")).size() > shown
                    && program.newestPanelLine() != QLatin1String("panel hidden");
            }, beforeTheKeyringGivesUp), failure());
            QVERIFY2(beforeAnyGiveUp(pressedAt, QStringLiteral("panel text: ")), failure());

            // The first opening takes a check; later ones show its result again.
            if (round == 1) {
                xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), typed});
                const qsizetype checkedAt = program.standardError().size();
                press(QStringLiteral("Return"));
                QVERIFY2(AsyncTest::waitUntil([&] {
                    return program.newestObserved(QStringLiteral("store: ")).startsWith(QStringLiteral("checks=1 "));
                }, beforeTheKeyringGivesUp), failure());
                QVERIFY2(beforeAnyGiveUp(checkedAt, QStringLiteral("store: checks=1 ")), failure());
            }

            press(QStringLiteral("Escape"));
            QVERIFY2(AsyncTest::waitUntil([&] { return program.observed().count(QStringLiteral("panel hidden")) > hidden; },
                                          10s), failure());
        }
        // The keyring could not say whether a token is stored: the account stays.
        QCOMPARE(m_accountsAsked, 0);
        program.process().terminate();
        QVERIFY2(program.waitForExit(15s) == 0, failure());
    }
};

FEXLO_TEST_X11(UnansweringKeyringProgramTest)
#include "UnansweringKeyringProgramTest.moc"
