/*
 * Runs APIRouter against HTTP servers on loopback and checks which base addresses it probes, in
 * what order, which one it adopts and when the live or the offline client answers. Each test
 * builds a Stand, calls makeRouter, says which servers are up and then refreshes, starts the loop
 * or asks for a client. The servers read the Stand's fields at the time of a request, so a test
 * can change them between two checks. The pause between checks runs on a fake clock and ends when
 * the test advances it.
 */
#include "app/services/APIRouter.h"
#include "app/services/Preferences.h"
#include "app/services/SettingsValues.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/FakeClock.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TempSettings.h"
#include "core/client/LiveAPIClient.h"
#include "tests/support/TestAPI.h"
#include "tests/support/TestRegistry.h"

#include <QFile>
#include <QTest>

namespace {

using Kind = APIRouter::Connection::Kind;
using Answer = LoopbackHttpServer::Answer;

// One loopback stand-in for each built-in base address. Each answers "health" as told
// and "me" with the account given, and notes the order in which they were probed.
struct Stand
{
    TempSettings settings;
    FakeClock clock;
    // The first four fill addresses(); override is in none of the built-in bases and serves as a
    // stored base of the developer's own.
    LoopbackHttpServer defaultBase, publicFallback, tailnet, fallback, override;
    QStringList probes;
    QSet<QString> up;
    QSet<QString> trickling; // their health answer comes two bytes a second
    QByteArray account = R"({"user_id":"ignored"})";
    QList<APIRouter::DeviceAuthRequest> authRequests;
    // While empty, device authentication yields no id and stores no token.
    std::optional<QString> issueUserID;
    std::shared_ptr<DeviceTokenStore> tokens = std::make_shared<DeviceTokenStore>(std::nullopt, false);
    std::unique_ptr<Preferences> prefs;
    // The last member, so the first to be destroyed: it was given prefs, the clock and callbacks
    // that point into this Stand.
    std::unique_ptr<APIRouter> router;

    Stand()
    {
        const std::pair<LoopbackHttpServer *, QString> all[] = {{&defaultBase, QStringLiteral("default")},
                                                                {&publicFallback, QStringLiteral("public")},
                                                                {&tailnet, QStringLiteral("tailnet")},
                                                                {&fallback, QStringLiteral("fallback")},
                                                                {&override, QStringLiteral("override")}};
        for (const auto &[server, name] : all) {
            // The handler keeps this and its own copy of the name, because the table is gone after
            // the constructor. The Stand must therefore stay where it was built.
            server->setHandler([this, name = name](const LoopbackHttpServer::Request &request) {
                if (request.path == "/health") {
                    // Noted before the answer is chosen, so a server that is down or trickles
                    // counts as probed too. Requests for /me are not noted.
                    probes.append(name);
                    if (trickling.contains(name))
                        return Answer::trickling();
                    return up.contains(name) ? Answer::json(200, R"({"ok":true})") : Answer::json(503, "{}");
                }
                if (request.path == "/me")
                    return Answer::json(200, account);
                return Answer::json(404, "{}");
            });
        }
    }

    APIRouter::BaseAddresses addresses() const
    {
        return {defaultBase.baseUrl(), publicFallback.baseUrl(), tailnet.baseUrl(), fallback.baseUrl()};
    }

    // Settings over a test domain, or the scratch settings.
    void makeRouter(bool scratch = false, const QByteArray &ini = {})
    {
        if (scratch) {
            prefs = Preferences::makeScratchPreferences();
        } else {
            if (!ini.isEmpty()) {
                // The file closes at the end of this block, so its lines are written before the
                // domain is opened below.
                QFile file(settings.fileFor(QStringLiteral("router-test")));
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write("[General]\n" + ini + "\n");
            }
            prefs = std::make_unique<Preferences>(SettingsValues::openDomain(QStringLiteral("router-test")),
                                                  [] { return QStringList(); });
            prefs->setAiConsentVersion(1);
        }
        // Comes after any ini lines, so each test starts with the default server stored; a test
        // that wants another base sets it after makeRouter.
        prefs->setBaseURL(defaultBase.baseUrl().toString());
        APIRouter::Backends backends;
        backends.addresses = addresses();
        backends.clock = &clock;
        backends.tokens = tokens;
        backends.makeLive = [](const QUrl &base, const QString &userID) -> std::shared_ptr<FexloAPI> {
            return std::make_shared<LiveAPIClient>(base, userID, LiveAPIClient::warmSession());
        };
        backends.makeOffline = [] { return std::make_shared<TestAPI>(); };
        // The parameters are taken by value and the client is a local of the coroutine, so they
        // stay alive in its frame until the account has arrived.
        backends.fetchAccount = [](QUrl base, QString userID) -> QCoro::Task<RemoteUser> {
            LiveAPIClient client(base, userID, LiveAPIClient::warmSession());
            QCoro::Task<RemoteUser> asking = client.me();
            co_return co_await std::move(asking);
        };
        // Records the request and runs to its end without suspending. The token is stored before
        // the id is returned, so the router finds it when it goes on with the same check, as
        // legacyDevelopmentLinkChecksAgain needs.
        backends.ensureDevice = [this](APIRouter::DeviceAuthRequest request) -> QCoro::Task<std::optional<QString>> {
            authRequests.append(request);
            if (issueUserID)
                tokens->set(QStringLiteral("token"), *issueUserID);
            co_return issueUserID;
        };
        router = std::make_unique<APIRouter>(*prefs, std::move(backends));
    }

    QUrl urlOf(const QString &name) const
    {
        if (name == QLatin1String("default"))
            return defaultBase.baseUrl();
        if (name == QLatin1String("public"))
            return publicFallback.baseUrl();
        if (name == QLatin1String("tailnet"))
            return tailnet.baseUrl();
        if (name == QLatin1String("fallback"))
            return fallback.baseUrl();
        return override.baseUrl();
    }

    // QVERIFY returns only from this helper: a refresh that does not finish marks the test as
    // failed, but the caller goes on.
    void refresh() { QVERIFY(AsyncTest::run(router->refresh())); }
    // The cast holds because makeLive builds nothing but LiveAPIClient. The result is null while
    // no server is adopted.
    const LiveAPIClient *liveClient() const { return static_cast<const LiveAPIClient *>(router->live().get()); }
};

} // namespace

class APIRouterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void workOfflineSendsNothing()
    {
        Stand s;
        s.makeRouter();
        s.up = {QStringLiteral("default")};
        // The default server is up, so the silence checked below can only come from this setting.
        s.prefs->setForceOffline(true);
        s.refresh();
        QCOMPARE(s.router->connection(), APIRouter::Connection::offline());
        QVERIFY(s.probes.isEmpty());
        QCOMPARE(s.defaultBase.requestCount(), 0);
        QCOMPARE(s.router->client(), s.router->fake());
        QVERIFY(!s.router->isLive());
    }

    void withoutConsentTheOfflineClientAnswers()
    {
        Stand s;
        s.makeRouter();
        s.prefs->setAiConsentVersion(0);
        s.up = {QStringLiteral("default")};
        s.refresh();
        // Finding a server does not need consent; consent decides which client is handed out.
        QCOMPARE(s.router->connection(), APIRouter::Connection::live(s.defaultBase.baseUrl()));
        QVERIFY(!s.router->isLive());
        QCOMPARE(s.router->client(), s.router->fake());
        QVERIFY(s.authRequests.isEmpty()); // no consent, not legacy: no device token asked for
        // No refresh follows: the live client from the check was kept, so consent takes effect at
        // once.
        s.prefs->setAiConsentVersion(1);
        QVERIFY(s.router->isLive());
        QCOMPARE(s.router->client(), s.router->live());
    }

    void probeOrder_data()
    {
        // stored names the base in the settings, up the servers that answer, probes the exact
        // order expected, and adopted the winner, or nothing for offline.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("scratch");
        QTest::addColumn<QStringList>("up");
        QTest::addColumn<QStringList>("probes");
        QTest::addColumn<QString>("adopted");
        QTest::newRow("default answers: fallback never probed")
            << "default" << false << QStringList{"default", "public"} << QStringList{"default"} << "default";
        QTest::newRow("default down: public fallback")
            << "default" << false << QStringList{"public"} << QStringList{"default", "public"} << "public";
        QTest::newRow("public fallback stored: default chosen")
            << "public" << false << QStringList{"default", "public"} << QStringList{"default"} << "default";
        // The default server is up but must not be asked: a base outside the built-in ones has no
        // fallback, so the result is offline.
        QTest::newRow("developer override is the only candidate")
            << "override" << false << QStringList{"default"} << QStringList{"override"} << "";
        // The default server is both stored and up, yet it is not asked: scratch settings probe
        // tailnet, get a 503 and then adopt fallback.
        QTest::newRow("scratch: development servers")
            << "default" << true << QStringList{"fallback", "default"} << QStringList{"tailnet", "fallback"}
            << "fallback";
        QTest::newRow("nothing answers") << "default" << false << QStringList{} << QStringList{"default", "public"}
                                         << "";
    }

    void probeOrder()
    {
        QFETCH(QString, stored);
        QFETCH(bool, scratch);
        QFETCH(QStringList, up);
        QFETCH(QStringList, probes);
        QFETCH(QString, adopted);
        Stand s;
        s.makeRouter(scratch);
        s.up = QSet<QString>(up.cbegin(), up.cend());
        s.prefs->setBaseURL(s.urlOf(stored).toString());
        // Set before the check and not moved afterwards, so lastChecked must equal it exactly,
        // even in the rows where nothing answers.
        s.clock.setNow(QDateTime(QDate(2026, 3, 2), QTime(11, 30), QTimeZone::utc()));
        s.refresh();
        QCOMPARE(s.probes, probes);
        QCOMPARE(s.router->lastChecked(), std::optional<QDateTime>(s.clock.now()));
        if (adopted.isEmpty()) {
            QCOMPARE(s.router->connection(), APIRouter::Connection::offline());
            QVERIFY(!s.router->live());
        } else {
            QCOMPARE(s.router->connection(), APIRouter::Connection::live(s.urlOf(adopted)));
            QCOMPARE(s.liveClient()->baseURL(), s.urlOf(adopted));
            QCOMPARE(s.router->client(), s.router->live());
        }
        if (scratch)
            QVERIFY(s.authRequests.isEmpty());
    }

    void deviceAuthenticationOnce()
    {
        Stand s;
        s.makeRouter();
        // Read now, because the refresh replaces the stored id.
        const QString oldID = s.prefs->userID();
        s.up = {QStringLiteral("default")};
        s.issueUserID = QStringLiteral("u-new");
        s.refresh();
        QCOMPARE(s.authRequests.size(), 1);
        const APIRouter::DeviceAuthRequest &request = s.authRequests[0];
        QCOMPARE(request.name, QStringLiteral("Quendix Linux"));
        QCOMPARE(request.publicBase, s.defaultBase.baseUrl());
        QCOMPARE(request.tailnet, s.tailnet.baseUrl());
        QCOMPARE(request.userID, oldID);
        QVERIFY(!request.legacy);
        QCOMPARE(s.prefs->userID(), QStringLiteral("u-new"));
        // The probe client, built with the old id, is adopted as it is.
        QCOMPARE(s.liveClient()->userID(), oldID);

        s.refresh(); // a token is stored now: no second authentication
        QCOMPARE(s.authRequests.size(), 1);
        QCOMPARE(s.liveClient()->userID(), QStringLiteral("u-new"));
    }

    void legacyDevelopmentLinkChecksAgain()
    {
        Stand s;
        // A finished onboarding and a user id, but no token, make these settings count as legacy.
        s.makeRouter(false, "onboardingDone=true\nuserID=u-legacy");
        QVERIFY(s.prefs->legacyAuth());
        s.up = {QStringLiteral("tailnet"), QStringLiteral("public")};
        s.issueUserID = QStringLiteral("u-legacy");
        // Chosen without a probe: the list at the end holds a single tailnet entry, the one from
        // the refresh.
        QCOMPARE(s.router->chooseBaseURL(), std::optional<QUrl>(s.tailnet.baseUrl())); // no token yet
        s.refresh();
        QCOMPARE(s.authRequests.size(), 1);
        QVERIFY(s.authRequests[0].legacy);
        QCOMPARE(s.authRequests[0].publicBase, s.publicFallback.baseUrl()); // the first public base that answers
        // The link stored a token: the repeated check went to production and its fallback.
        QCOMPARE(s.router->connection(), APIRouter::Connection::live(s.publicFallback.baseUrl()));
        // First the development link; then default, which is down, and public, in search of a
        // public base for the authentication; then the same two again in the repeated check, which
        // now has a token.
        QCOMPARE(s.probes, (QStringList{"tailnet", "default", "public", "default", "public"}));
    }

    void theServerSuggestsTheLevelOnce()
    {
        Stand s;
        s.makeRouter();
        // The current user already has a token, so no device authentication mixes into this test.
        s.tokens->set(QStringLiteral("t"), s.prefs->userID());
        s.up = {QStringLiteral("default")};
        s.account = R"({"level":"A2","explain_in":"tr"})";
        s.refresh();
        QCOMPARE(s.prefs->level(), Level(Level::a2));
        QCOMPARE(s.prefs->explainIn(), ExplainLanguage(ExplainLanguage::native));
        // A different level in a later answer must not replace the one already taken over.
        s.account = R"({"level":"B1"})";
        s.refresh();
        QCOMPARE(s.prefs->level(), Level(Level::a2));
        QVERIFY(s.authRequests.isEmpty());
    }

    // A probe that trickles in ends at its deadline as unhealthy, and the loop checks
    // again a minute later.
    void theLoopGoesOnAfterATricklingProbe()
    {
        Stand s;
        s.makeRouter();
        s.tokens->set(QStringLiteral("t"), s.prefs->userID());
        // As the only candidate, the override makes one probe equal one check.
        s.prefs->setBaseURL(s.override.baseUrl().toString());
        s.trickling = {QStringLiteral("override")};
        s.router->startLoop();
        // One sleeper means that the check has ended and the loop waits for its next round. The
        // limit is long because the probe first has to run into its deadline.
        QVERIFY(AsyncTest::waitUntil([&] { return s.clock.pendingSleeps() == 1; }, std::chrono::seconds(15)));
        QCOMPARE(s.probes, QStringList{QStringLiteral("override")});
        QCOMPARE(s.router->connection(), APIRouter::Connection::offline());

        s.trickling.clear();
        s.up = {QStringLiteral("override")};
        s.clock.advance(APIRouter::recheckInterval);
        QVERIFY(AsyncTest::waitUntil([&] { return s.router->live() != nullptr; }));
        QCOMPARE(s.probes.size(), 2);
        // The check ends (the account is read after the probe), then the loop ends with its router.
        QVERIFY(AsyncTest::waitUntil([&] { return !s.router->isRefreshing(); }));
        // Destroying the router must end the sleep as well, or the loop would stay behind without
        // its router.
        s.router.reset();
        QVERIFY(AsyncTest::waitUntil([&] { return s.clock.pendingSleeps() == 0; }));
    }

    // With consent given and no server found, the offline client answers and a new
    // check starts, one at a time; once that check finds the server, the live one does.
    void theOfflineClientAnswersWhileNoServerIsFound()
    {
        Stand s;
        s.makeRouter();
        s.refresh();
        QCOMPARE(s.router->connection(), APIRouter::Connection::offline());
        QCOMPARE(s.probes.size(), 2); // the default base and its public fallback

        // This starts nothing by itself. The first call to client() below still returns the
        // offline client, but sets off a new check.
        s.up = {QStringLiteral("default")};
        QCOMPARE(s.router->client(), s.router->fake());
        QVERIFY(s.router->isRefreshing());
        // Comes while that check is running, so it must not start another.
        QCOMPARE(s.router->client(), s.router->fake());
        QVERIFY(AsyncTest::waitUntil([&] { return !s.router->isRefreshing(); }));
        // 2 + 1: the default server answers at once, so its public fallback is not asked. A second
        // check would make it 4.
        QCOMPARE(s.probes.size(), 3); // one new check for both requests
        QVERIFY(s.router->live());
        QCOMPARE(s.router->client(), s.router->live());
    }

    void oneLoopHoweverOftenStarted()
    {
        Stand s;
        s.makeRouter();
        s.tokens->set(QStringLiteral("t"), s.prefs->userID());
        s.up = {QStringLiteral("default")};
        s.router->startLoop();
        s.router->startLoop();
        // Two starts give two probes but one sleeper: each start leads to a check, while a single
        // loop goes on.
        QVERIFY(AsyncTest::waitUntil([&] { return s.clock.pendingSleeps() == 1 && s.probes.size() == 2; }));
        QCoreApplication::processEvents();
        QCOMPARE(s.clock.pendingSleeps(), 1);
        // 59 seconds are too short, and one more completes the minute. With two loops the count
        // would then rise by two.
        s.clock.advance(std::chrono::seconds(59));
        QCoreApplication::processEvents();
        QCOMPARE(s.probes.size(), 2);
        s.clock.advance(std::chrono::seconds(1));
        // Waits for the sleeper as well as the probe, since advancing the clock before the loop
        // sleeps again would not wake it.
        QVERIFY(AsyncTest::waitUntil([&] { return s.probes.size() == 3 && s.clock.pendingSleeps() == 1; }));
        s.clock.advance(std::chrono::seconds(60));
        QVERIFY(AsyncTest::waitUntil([&] { return s.probes.size() == 4 && s.clock.pendingSleeps() == 1; }));
        s.router.reset(); // the loop ends with its router
        QVERIFY(AsyncTest::waitUntil([&] { return s.clock.pendingSleeps() == 0; }));
    }
};

FEXLO_TEST(APIRouterTest)
#include "APIRouterTest.moc"
