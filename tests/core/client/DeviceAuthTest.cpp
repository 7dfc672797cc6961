/*
 * Checks how a device obtains its token, with one loopback server acting as the public service and
 * another as the tailnet service. A test queues canned replies, runs DeviceAuth::ensure to its
 * end, usually through the helper of the same name, and then inspects the returned user id, the
 * cached tokens, the log lines and the requests the servers recorded. Servers, session and store
 * are rebuilt before each test, so counts start at zero and a test may swap one of them for its
 * own. The decoding test at the end leaves the network out and feeds reply bodies straight to
 * Issued::fromJson.
 */
#include "core/client/DeviceAuth.h"
#include "core/client/LiveAPIClient.h"
#include "core/client/RetryPolicy.h"
#include "core/models/Json.h"
#include "tests/support/LogCapture.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/LoopbackHttpsSession.h"
#include "tests/support/TestRegistry.h"

#include <QJsonDocument>
#include <QTest>

using Answer = LoopbackHttpServer::Answer;

namespace {

const QString kName = QStringLiteral("Quendix Mac");

// A keychain that never answers (locked, or no Secret Service).
class BrokenKeychain final : public Keychain
{
public:
    // Failed is not the same as NotFound: the store takes NotFound as a known absence, which would
    // allow a new account, while Failed leaves open whether a token exists.
    QCoro::Task<Read> read(QString, QString) override { co_return Read{Status::Failed, {}}; }
    QCoro::Task<Status> write(QString, QString, QByteArray) override { co_return Status::Failed; }
    QCoro::Task<Status> remove(QString, QString) override { co_return Status::Failed; }
};

// Builds the expected error kind from the same status and body the server will send, through the
// same classification, so the expected log lines don't spell out kinds that RetryPolicy decides.
QString kindOf(int status, const QByteArray &body)
{
    return RetryPolicy::kind(std::make_exception_ptr(LiveAPIClient::httpError(status, body, std::nullopt)));
}

} // namespace

class DeviceAuthTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<LoopbackHttpServer> m_public;
    // Passed to DeviceAuth with its base URL as it is, unlike the public server, whose URL the
    // helper turns into https.
    std::unique_ptr<LoopbackHttpServer> m_tailnet;
    // The public service is addressed over https, as the token check asks.
    std::unique_ptr<LoopbackHttpsSession> m_session;
    // Shared with DeviceAuth::ensure, so the test can look into the same cache once the call has
    // ended.
    std::shared_ptr<DeviceTokenStore> m_store;

    // Runs the call to its end and flattens two optionals: the outer one is empty when the task
    // gave no answer, the inner one when no account was stored. A nullopt from here can mean
    // either, which is why tests that expect it also check the log, the request counts or the
    // store.
    std::optional<QString> ensure(const QString &userID, bool legacy, std::optional<QUrl> publicBase = {})
    {
        // The argument of value_or is evaluated even when a base is given, so m_public must exist
        // whenever this helper is called.
        auto result = AsyncTest::run(DeviceAuth::ensure(publicBase.value_or(LoopbackHttpsSession::https(m_public->baseUrl())), m_tailnet->baseUrl(),
                                                        userID, legacy, kName, m_store, m_session.get()));
        return result ? *result : std::nullopt;
    }

    // Counts both servers together, for tests where neither may be contacted. Both must exist.
    int requests() const { return m_public->requestCount() + m_tailnet->requestCount(); }

private Q_SLOTS:
    // Runs before each test function and, for a data-driven test, before each row, so no reply or
    // token carries over from one row to the next.
    void init()
    {
        m_public = std::make_unique<LoopbackHttpServer>();
        m_tailnet = std::make_unique<LoopbackHttpServer>();
        m_session = std::make_unique<LoopbackHttpsSession>();
        // No access group and no keychain: tokens live in the store's memory, so a set takes
        // effect at once and tests needn't await it.
        m_store = std::make_shared<DeviceTokenStore>(std::nullopt, false);
    }
    void cleanup()
    {
        // The session goes first, so it is gone before the servers it talks to.
        m_session.reset();
        m_public.reset();
        m_tailnet.reset();
    }

    void existingTokenMeansNoRequest_data()
    {
        QTest::addColumn<bool>("legacy");
        QTest::newRow("normal") << false;
        QTest::newRow("legacy") << true;
    }
    // A held token ends the call early in both modes. The nullopt result means that nothing new
    // was stored, not that the user has no token: "held" must still be in the cache afterwards.
    void existingTokenMeansNoRequest()
    {
        QFETCH(bool, legacy);
        m_store->set(QStringLiteral("held"), QStringLiteral("u1"));
        QCOMPARE(ensure(QStringLiteral("u1"), legacy), std::nullopt);
        QCOMPARE(requests(), 0);
        QCOMPARE(m_store->cachedToken(QStringLiteral("u1")), std::optional<QString>(QStringLiteral("held")));
    }

    void unanswerableKeychainMeansNoNewAccount_data()
    {
        QTest::addColumn<bool>("legacy");
        QTest::newRow("normal") << false;
        QTest::newRow("legacy") << true;
    }
    // When the keychain can't say whether a token exists, asking for a new account could replace
    // one the user already has. So the call must stop before any request and leave one log line.
    void unanswerableKeychainMeansNoNewAccount()
    {
        QFETCH(bool, legacy);
        // Replaces the memory-only store from init with one that does ask a keychain, and gets no
        // verdict from it.
        m_store = std::make_shared<DeviceTokenStore>(std::nullopt, true, std::make_shared<BrokenKeychain>());
        // A reply that would succeed is queued on purpose: if a request were sent, a new account
        // would be issued and the checks below would notice.
        m_public->enqueue(Answer::json(200, R"({"token":"t9","user_id":"u-new"})"));
        LogCapture log("ai.tessolt.fexlo.auth");
        QCOMPARE(ensure(QStringLiteral("u1"), legacy), std::nullopt);
        QCOMPARE(requests(), 0);
        QCOMPARE(log.texts().size(), 1);
    }

    // The server decides the account. The caller passes "u-old", the reply names "u-new", and both
    // the result and the stored token must follow the reply. The "linked" and "extra" members make
    // no difference in this mode.
    void newDeviceTakesTheIssuedAccount()
    {
        m_public->enqueue(Answer::json(200, R"({"token":"t9","user_id":"u-new","linked":true,"extra":1})"));
        LogCapture log("ai.tessolt.fexlo.auth");
        QCOMPARE(ensure(QStringLiteral("u-old"), false), std::optional<QString>(QStringLiteral("u-new")));
        QCOMPARE(m_store->cachedToken(QStringLiteral("u-new")), std::optional<QString>(QStringLiteral("t9")));
        // The token must be filed under the issued id alone; filed under the old id, it would be
        // paired with an account it doesn't belong to.
        QVERIFY(!m_store->cachedToken(QStringLiteral("u-old")));
        QCOMPARE(log.texts(), QStringList{QStringLiteral("new device account issued")});
        QCOMPARE(log.lines().last().type, QtInfoMsg);

        // Without the legacy flag the tailnet isn't involved at all.
        QCOMPARE(m_tailnet->requestCount(), 0);
        QCOMPARE(m_public->requestCount(), 1);
        const auto &request = m_public->requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QByteArray("/auth/device"));
        QCOMPARE(request.header("content-type"), QByteArray("application/json"));
        QVERIFY(!request.hasHeader("x-user-id")); // the caller's id is not sent
        QVERIFY(!request.hasHeader("authorization"));
        // Comparing parsed objects ignores spacing, yet still fails if the body gains a member
        // besides the name.
        QCOMPARE(QJsonDocument::fromJson(request.body).object(), (QJsonObject{{QStringLiteral("name"), kName}}));
    }

    // Covers both ways to fail: an HTTP error, whose kind comes from the status and body, and a
    // success status whose body can't be decoded.
    void newDeviceFailures_data()
    {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("line");

        const QByteArray busy = R"({"error":"busy","message":"try later"})";
        QTest::newRow("503") << QByteArray("503") << busy << (u"device token failed: "_qs + kindOf(503, busy));
        QTest::newRow("401 invalid_token")
            << QByteArray("401") << QByteArray(R"({"error":"invalid_token"})")
            << (u"device token failed: "_qs + kindOf(401, R"({"error":"invalid_token"})"));
        QTest::newRow("no user id") << QByteArray("200") << QByteArray(R"({"token":"t"})")
                                    << u"device token failed: DecodingError"_qs;
        // The 201 reply ends as a DecodingError and not as an HTTP error, which shows that this
        // status is let through to the decoder.
        QTest::newRow("token of the wrong type") << QByteArray("201") << QByteArray(R"({"token":5,"user_id":"u"})")
                                                 << u"device token failed: DecodingError"_qs;
        QTest::newRow("not JSON") << QByteArray("200") << QByteArray("<html>") << u"device token failed: DecodingError"_qs;
    }
    void newDeviceFailures()
    {
        QFETCH(QByteArray, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, line);
        // The status column holds text, so "503" becomes 503 here.
        m_public->enqueue(Answer::json(status.toInt(), body));
        LogCapture log("ai.tessolt.fexlo.auth");
        QCOMPARE(ensure(QStringLiteral("u1"), false), std::nullopt);
        QCOMPARE(log.texts(), QStringList{line});
        // A failure is logged as critical, where an issued account is logged as info.
        QCOMPARE(log.lines().last().type, QtCriticalMsg);
        QCOMPARE(m_public->requestCount(), 1); // sent once, no retry
        QVERIFY(!m_store->cachedToken(QStringLiteral("u1")));
    }

    void newDeviceWithServiceOutOfReach()
    {
        // The port has to be read before the server is destroyed on the next line.
        const QUrl closed(QStringLiteral("http://127.0.0.1:%1/").arg(m_public->port()));
        m_public.reset(); // nobody listens there any more
        LogCapture log("ai.tessolt.fexlo.auth");
        // Calls DeviceAuth directly because the helper would dereference the m_public that was
        // just reset. It also keeps the two optionals apart: the call must finish, and must finish
        // without an account.
        auto result = AsyncTest::run(DeviceAuth::ensure(closed, m_tailnet->baseUrl(), u"u1"_qs, false, kName,
                                                        m_store, m_session.get()));
        QVERIFY(result);
        QCOMPARE(*result, std::nullopt);
        QCOMPARE(log.texts().size(), 1);
        // Checks the prefix alone, as the rest of the line depends on how the connection fails.
        QVERIFY(log.texts().first().startsWith(u"device token failed: "_qs));
        m_public = std::make_unique<LoopbackHttpServer>();
    }

    // The legacy path takes two steps. The tailnet issues a token for the user id in x-user-id,
    // then the public service is asked for "/me" with that token. The token is stored because both
    // replies name u1.
    void legacyLinksTheExistingUser()
    {
        m_tailnet->enqueue(Answer::json(200, R"({"token":"lt","user_id":"u1","linked":true})"));
        m_public->enqueue(Answer::json(200, R"({"user_id":"u1","level":"B1"})"));
        LogCapture log("ai.tessolt.fexlo.auth");
        QCOMPARE(ensure(QStringLiteral("u1"), true), std::optional<QString>(QStringLiteral("u1")));
        QCOMPARE(m_store->cachedToken(QStringLiteral("u1")), std::optional<QString>(QStringLiteral("lt")));
        QCOMPARE(log.texts(), QStringList{QStringLiteral("linked existing user over the tailnet")});

        const auto &link = m_tailnet->requests().first();
        QCOMPARE(link.method, QByteArray("POST"));
        QCOMPARE(link.path, QByteArray("/auth/device"));
        QCOMPARE(link.header("x-user-id"), QByteArray("u1"));
        QCOMPARE(QJsonDocument::fromJson(link.body).object(), (QJsonObject{{QStringLiteral("name"), kName}}));
        const auto &check = m_public->requests().first();
        QCOMPARE(check.method, QByteArray("GET"));
        QCOMPARE(check.path, QByteArray("/me"));
        QCOMPARE(check.header("authorization"), QByteArray("Bearer lt"));
        // The public service has to recognise the account by the token alone. Sending the id along
        // would let it echo the id back and prove nothing.
        QVERIFY(!check.hasHeader("x-user-id"));
    }

    // The rows fall in two groups. In the first three the link reply itself is refused, so "/me"
    // must not be asked and meStatus is 0. In the others the link reply is good and the answer to
    // "/me" is what refuses it.
    void legacyRefusals_data()
    {
        QTest::addColumn<QByteArray>("link");
        QTest::addColumn<int>("meStatus"); // 0: no "me" request expected
        QTest::addColumn<QByteArray>("meBody");
        QTest::addColumn<QString>("line");

        const QByteArray linked = R"({"token":"lt","user_id":"u1","linked":true})";
        const QString otherAccount = u"tailnet link refused: the reply was for another account"_qs;
        const QString unknown = u"tailnet link refused: the public API doesn't know this token as this account"_qs;
        // An absent "linked" counts the same as false: the reply has to say true explicitly.
        QTest::newRow("linked absent") << QByteArray(R"({"token":"lt","user_id":"u1"})") << 0 << QByteArray()
                                       << otherAccount;
        QTest::newRow("linked false") << QByteArray(R"({"token":"lt","user_id":"u1","linked":false})") << 0
                                      << QByteArray() << otherAccount;
        QTest::newRow("another user id") << QByteArray(R"({"token":"lt","user_id":"u2","linked":true})") << 0
                                         << QByteArray() << otherAccount;
        QTest::newRow("me names another user") << linked << 200 << QByteArray(R"({"user_id":"u2"})") << unknown;
        QTest::newRow("me without user id") << linked << 200 << QByteArray(R"({"level":"B1"})") << unknown;
        QTest::newRow("me 204") << linked << 204 << QByteArray() << unknown;
        // This body names the right user, so the status alone causes the refusal: the check
        // accepts 200 and not just any success code.
        QTest::newRow("me 201") << linked << 201 << QByteArray(R"({"user_id":"u1"})") << unknown;
        QTest::newRow("me 401") << linked << 401 << QByteArray(R"({"error":"invalid_token"})") << unknown;
        QTest::newRow("me not decodable") << linked << 200 << QByteArray(R"({"user_id":7})") << unknown;
    }
    void legacyRefusals()
    {
        QFETCH(QByteArray, link);
        QFETCH(int, meStatus);
        QFETCH(QByteArray, meBody);
        QFETCH(QString, line);
        m_tailnet->enqueue(Answer::json(200, link));
        if (meStatus)
            m_public->enqueue(Answer::json(meStatus, meBody));
        LogCapture log("ai.tessolt.fexlo.auth");
        QCOMPARE(ensure(QStringLiteral("u1"), true), std::nullopt);
        QCOMPARE(log.texts(), QStringList{line});
        QCOMPARE(log.lines().last().type, QtCriticalMsg);
        // For example, the "me 401" row must show one public request, and the "linked false" row
        // none.
        QCOMPARE(m_public->requestCount(), meStatus ? 1 : 0);
        QVERIFY(!m_store->cachedToken(QStringLiteral("u1")));
        // u2 is checked as well because one row has the tailnet reply name that id; its token must
        // not be stored under either user.
        QVERIFY(!m_store->cachedToken(QStringLiteral("u2")));
    }

    // An HTTP error on the link step ends the attempt: the log line carries the error's kind, and
    // the public service isn't asked, as there is no token to check.
    void legacyLinkFailure()
    {
        const QByteArray body = R"({"error":"boom"})";
        m_tailnet->enqueue(Answer::json(500, body));
        LogCapture log("ai.tessolt.fexlo.auth");
        QCOMPARE(ensure(QStringLiteral("u1"), true), std::nullopt);
        QCOMPARE(log.texts(),
                 QStringList{u"tailnet link failed: "_qs + kindOf(500, body) + u"; staying on the tailnet"_qs});
        QCOMPARE(m_public->requestCount(), 0);
    }

    // Only https may carry the token: over anything else the check answers false without
    // any request, to this machine as to another.
    void legacyNeverSendsTheTokenInTheClear_data()
    {
        QTest::addColumn<QString>("publicBase"); // "%1": the public stand-in's port
        QTest::newRow("http, another machine") << u"http://api.fexlo.invalid/"_qs;
        QTest::newRow("http, this machine") << u"http://127.0.0.1:%1/"_qs;
        QTest::newRow("http, localhost") << u"http://localhost:%1/"_qs;
        QTest::newRow("no scheme") << u"//127.0.0.1:%1/"_qs;
    }
    void legacyNeverSendsTheTokenInTheClear()
    {
        QFETCH(QString, publicBase);
        m_tailnet->enqueue(Answer::json(200, R"({"token":"lt","user_id":"u1","linked":true})"));
        // This reply would pass the check if it were fetched, so the refusal can come only from
        // the base URL.
        m_public->enqueue(Answer::json(200, R"({"user_id":"u1"})"));
        LogCapture log("ai.tessolt.fexlo.auth");
        const QUrl base(publicBase.contains(u"%1"_qs) ? publicBase.arg(m_public->port()) : publicBase);
        QCOMPARE(ensure(QStringLiteral("u1"), true, base), std::nullopt);
        // Refusing the URL gives the same log line as a failed check, so the request count below
        // is what shows that nothing was sent.
        QCOMPARE(log.texts(),
                 QStringList{u"tailnet link refused: the public API doesn't know this token as this account"_qs});
        QCOMPARE(m_public->requestCount(), 0);
        QVERIFY(!m_store->cachedToken(QStringLiteral("u1")));
    }

    // A redirect is followed only within the origin: the token, the user id and the body
    // never reach another server.
    void redirectsStayWithinTheOrigin_data()
    {
        QTest::addColumn<bool>("legacy"); // legacy: the redirect answers "me", else "auth/device"
        QTest::addColumn<bool>("sameOrigin");
        QTest::newRow("auth/device elsewhere") << false << false;
        QTest::newRow("me elsewhere") << true << false;
        QTest::newRow("auth/device, same origin") << false << true;
        QTest::newRow("me, same origin") << true << true;
    }
    void redirectsStayWithinTheOrigin()
    {
        QFETCH(bool, legacy);
        QFETCH(bool, sameOrigin);
        LoopbackHttpServer elsewhere;
        const QUrl target = (sameOrigin ? m_public->baseUrl() : elsewhere.baseUrl()).resolved(QUrl("moved"));
        // Both servers get the same handler, so the other server would give a perfectly good
        // answer if it were reached. A wrongly followed redirect then shows up in its request
        // count instead of as a network error.
        for (LoopbackHttpServer *server : {m_public.get(), &elsewhere})
            server->setHandler([target, legacy](const LoopbackHttpServer::Request &request) {
                // A 307 keeps the method and body, so following it would repeat the POST with the
                // device name. Any path but "/moved" is redirected; "/moved" gives the final
                // answer, which keeps the chain one step long.
                if (request.path != "/moved")
                    return Answer::status(307, {}, {}).header("Location", target.toEncoded());
                return legacy ? Answer::json(200, R"({"user_id":"u1"})")
                              : Answer::json(200, R"({"token":"t9","user_id":"u-new"})");
            });
        // In legacy mode the tailnet must first issue a token, or the redirected "/me" request
        // would never be made.
        if (legacy)
            m_tailnet->enqueue(Answer::json(200, R"({"token":"lt","user_id":"u1","linked":true})"));

        const auto stored = ensure(QStringLiteral("u1"), legacy);
        QCOMPARE(elsewhere.requestCount(), 0);
        if (sameOrigin) {
            QCOMPARE(stored, std::optional<QString>(legacy ? QStringLiteral("u1") : QStringLiteral("u-new")));
            // One request for the original path and one for "/moved".
            QCOMPARE(m_public->requestCount(), 2);
            // Within the origin the token must survive the redirect. In the other mode no token
            // exists yet, so the header is expected to be empty.
            QCOMPARE(m_public->requests().last().header("authorization"), legacy ? QByteArray("Bearer lt") : QByteArray());
        } else {
            QCOMPARE(stored, std::nullopt);
            // The first request was answered with the redirect, and the call gave up there.
            QCOMPARE(m_public->requestCount(), 1);
        }
    }

    // The "linked" member may be absent or null, and both leave the optional empty. Of any other
    // type, it makes the whole reply invalid, as does a missing token or a user id that isn't a
    // string.
    void issuedDecoding_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QVariant>("linked");
        QTest::newRow("all") << QByteArray(R"({"token":"t","user_id":"u","linked":true})") << true << QVariant(true);
        QTest::newRow("no linked") << QByteArray(R"({"token":"t","user_id":"u"})") << true << QVariant();
        QTest::newRow("null linked") << QByteArray(R"({"token":"t","user_id":"u","linked":null})") << true
                                     << QVariant();
        QTest::newRow("linked a string") << QByteArray(R"({"token":"t","user_id":"u","linked":"yes"})") << false
                                         << QVariant();
        QTest::newRow("no token") << QByteArray(R"({"user_id":"u"})") << false << QVariant();
        QTest::newRow("user id a number") << QByteArray(R"({"token":"t","user_id":3})") << false << QVariant();
    }
    void issuedDecoding()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, valid);
        QFETCH(QVariant, linked);
        try {
            const auto issued = DeviceAuth::Issued::fromJson(Json::parseObject(json));
            // Reached only if decoding didn't throw, so a row marked invalid fails here.
            QVERIFY(valid);
            QCOMPARE(issued.token, u"t"_qs);
            QCOMPARE(issued.userID, u"u"_qs);
            // The null QVariant in the data stands for "no value".
            QCOMPARE(issued.linked.has_value(), !linked.isNull());
        } catch (const DecodingError &) {
            QVERIFY(!valid);
        }
    }
};

FEXLO_TEST(DeviceAuthTest)

#include "DeviceAuthTest.moc"
