/*
 * Exercises how the client builds, sends, bounds, retries and cancels requests, mostly against a
 * loopback server that can answer, stall, trickle or break off on demand. Some tests stop at the
 * built request or call fetch() directly to see how one failure is reported; others go through
 * me(), drill() and the like, where the retry, its log lines and the token hooks come in. Time
 * between attempts comes from the fixture's clock, so the 600 ms pause is recorded or advanced by
 * hand. Token hooks and language are process-wide: they are set before the request that should see
 * them and reset around each run.
 */
#include "core/client/NetworkError.h"
#include "tests/core/client/ClientTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestRegistry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

class LiveTransportTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The token hooks are static on the client and some capture a test's locals by reference, so
    // they must not stay installed once that test has returned. QTest calls both functions for
    // every data row too.
    void init() { resetClientGlobals(); }
    void cleanup() { resetClientGlobals(); }

    void identityHeader_data()
    {
        QTest::addColumn<QString>("userID");
        QTest::addColumn<bool>("hookSet");
        QTest::addColumn<QString>("hookToken"); // empty: the hook gives nothing
        QTest::addColumn<QByteArray>("authorization");
        QTest::addColumn<bool>("sendsUserID");
        // With a token the bearer header replaces the user id; the two are not sent together.
        QTest::newRow("token") << "user-1" << true << "tok-123" << QByteArray("Bearer tok-123") << false;
        QTest::newRow("hook gives nothing") << "user-1" << true << "" << QByteArray() << true;
        QTest::newRow("default hook") << "user-1" << false << "" << QByteArray() << true;
        // An empty id is still announced: the header must be present with an empty value, not left
        // out.
        QTest::newRow("empty user id") << "" << false << "" << QByteArray() << true;
    }
    void identityHeader()
    {
        QFETCH(QString, userID);
        QFETCH(bool, hookSet);
        QFETCH(QString, hookToken);
        QFETCH(QByteArray, authorization);
        QFETCH(bool, sendsUserID);
        QStringList asked;
        if (hookSet) {
            // Records the ids it is asked about in asked, by reference, while hookToken is copied
            // into the hook.
            LiveAPIClient::setToken([&asked, hookToken](const QString &id) -> std::optional<QString> {
                asked.append(id);
                if (hookToken.isEmpty())
                    return std::nullopt;
                return hookToken;
            });
        }
        ClientFixture f;
        LiveAPIClient client = f.clientAt(f.server.baseUrl().toString(), userID);
        f.server.enqueue(Answer::json(200, R"({"user_id":"u"})"));
        AsyncTest::run(client.me());
        QCOMPARE(f.server.requestCount(), 1);
        const auto &request = f.server.requests().first();
        // In the rows without a token the expected value is a null QByteArray, which compares
        // equal to an empty one.
        QCOMPARE(request.header("authorization"), authorization);
        QCOMPARE(request.hasHeader("x-user-id"), sendsUserID);
        if (sendsUserID)
            QCOMPARE(request.header("x-user-id"), userID.toUtf8());
        // The list has to hold the id exactly once, so one request asks the hook one time.
        if (hookSet)
            QCOMPARE(asked, QStringList{userID});
    }

    // The token travels only over TLS or to this machine; anywhere else the user id does.
    void tokenGoesOnlyToSafeAddresses_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("carriesToken");
        QTest::newRow("https") << "https://api.fexlo.invalid/" << true;
        QTest::newRow("http localhost") << "http://localhost:8787/" << true;
        QTest::newRow("http 127.0.0.1") << "http://127.0.0.1:8787/" << true;
        QTest::newRow("http 127.1.2.3") << "http://127.1.2.3/" << true;
        QTest::newRow("http ::1") << "http://[::1]:8787/" << true;
        QTest::newRow("http remote name") << "http://devbox.fexlo.invalid:8787/" << false;
        // An address from a non-public range is still another machine, so plain http to it gets
        // the user id instead of the token.
        QTest::newRow("http private address") << "http://100.64.1.2:8787/" << false;
    }
    void tokenGoesOnlyToSafeAddresses()
    {
        QFETCH(QString, base);
        QFETCH(bool, carriesToken);
        LiveAPIClient::setToken([](const QString &) -> std::optional<QString> { return QStringLiteral("secret"); });
        ClientFixture f;
        // The request is built but not sent, so the names in the table need not resolve and
        // nothing has to listen on the ports.
        const LiveAPIClient::Request request = f.clientAt(base).buildRequest("drill", "GET", 10s);
        QCOMPARE(request.request.hasRawHeader("authorization"), carriesToken);
        // The negation makes the two headers exclusive: one of them is present in every row.
        QCOMPARE(request.request.hasRawHeader("x-user-id"), !carriesToken);
        if (!carriesToken)
            QCOMPARE(request.request.rawHeader("x-user-id"), QByteArray("user-1"));
    }

    void addressKeepsBasePathAndQuery_data()
    {
        QTest::addColumn<QString>("basePathAndQuery");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("root") << "" << "drill" << QByteArray("/drill?native_lang=tr");
        // This row and the next differ in the trailing slash of the base; both must join to the
        // path with a single slash.
        QTest::newRow("base path") << "api/v1" << "drill" << QByteArray("/api/v1/drill?native_lang=tr");
        QTest::newRow("base path slash") << "api/v1/" << "me" << QByteArray("/api/v1/me?native_lang=tr");
        // The path goes in front of the base's own query, native_lang is appended after it, and
        // the escape %20 must come through neither decoded nor escaped twice.
        QTest::newRow("base query") << "api?key=v%20w" << "mistakes"
                                    << QByteArray("/api/mistakes?key=v%20w&native_lang=tr");
        QTest::newRow("components") << "" << "drill/42/answer" << QByteArray("/drill/42/answer?native_lang=tr");
        // A slash in the path stays a separator, while other characters are escaped as UTF-8: the
        // space becomes %20 and ü becomes %C3%BC.
        QTest::newRow("encoded") << "" << "a b/ü" << QByteArray("/a%20b/%C3%BC?native_lang=tr");
    }
    void addressKeepsBasePathAndQuery()
    {
        QFETCH(QString, basePathAndQuery);
        QFETCH(QString, path);
        QFETCH(QByteArray, target);
        ClientFixture f;
        LiveAPIClient client = f.clientAt(f.server.baseUrl().toString() + basePathAndQuery);
        f.server.enqueue(Answer::json(200, "{}"));
        // Goes through fetch() because the paths in the table are arbitrary; "{}" is enough of a
        // reply since nothing decodes it here.
        AsyncTest::run(client.fetch(client.buildRequest(path, "GET", 10s)));
        // The target is path and query as they stood in the request. value(0) yields an empty
        // request if none arrived, so the comparison fails instead of crashing.
        QCOMPARE(f.server.requests().value(0).target, target);
    }

    void nativeLanguageIsReadPerRequest()
    {
        ClientFixture f;
        f.server.enqueue(Answer::json(200, "{}"));
        f.server.enqueue(Answer::json(200, "{}"));
        AsyncTest::run(f.client.me());
        // The same client is used before and after the change, so a language remembered when the
        // client was built would make the second query fail.
        NativeLanguage::setCurrent(NativeLanguage::ptBR);
        AsyncTest::run(f.client.me());
        QCOMPARE(f.server.requests().value(0).queryItem("native_lang"), QString("tr"));
        // The query carries the language tag with its hyphen, pt-BR, not the spelling of the
        // constant.
        QCOMPARE(f.server.requests().value(1).queryItem("native_lang"), QString("pt-BR"));
    }

    // Every status and transport failure, as fetch() reports it.
    void errorMapping_data()
    {
        QTest::addColumn<QByteArray>("answer"); // exact bytes sent back
        QTest::addColumn<APIError>("expected");
        // The reason phrase in the rows is dropped: the second parameter has no name. Type and
        // body are swapped on the way to httpReply.
        auto reply = [](int status, const QByteArray &, const QByteArray &type, const QByteArray &body) {
            return httpReply(status, body, type);
        };
        QTest::newRow("503 json") << reply(503, "Unavailable", "application/json",
                                           R"({"error":"busy","message":"try later"})")
                                  << APIError::http(503, "busy", "try later");
        // Without a JSON object to read, the code is made from the status, here http_404, and the
        // message stays empty.
        QTest::newRow("404 html") << reply(404, "Not Found", "text/html", "<html><body>nope</body></html>")
                                  << APIError::http(404, "http_404", "");
        // Code and message are read independently: the number 7 is no usable code and gives way to
        // http_500, yet the message "m" is kept.
        QTest::newRow("numeric code") << reply(500, "Error", "application/json", R"({"error":7,"message":"m"})")
                                      << APIError::http(500, "http_500", "m");
        // Valid JSON, but an array has no fields to look up, so both parts fall back as for HTML.
        QTest::newRow("array body") << reply(400, "Bad", "application/json", R"(["error"])")
                                    << APIError::http(400, "http_400", "");
        QTest::newRow("empty body") << reply(429, "Slow", "application/json", "")
                                    << APIError::http(429, "http_429", "");
        QTest::newRow("401 any code") << reply(401, "No", "application/json", R"({"error":"expired"})")
                                      << APIError::http(401, "expired", "");
        QTest::newRow("403") << reply(403, "No", "application/json", R"({"error":"invalid_token"})")
                             << APIError::http(403, "invalid_token", "");
        QTest::newRow("413") << reply(413, "Big", "text/plain", "too big") << APIError::http(413, "http_413", "");
        QTest::newRow("501") << reply(501, "No", "application/json", "{}") << APIError::http(501, "http_501", "");
        // The redirect must be reported as it is. Following it would end at a name that cannot
        // resolve, and the error would be unreachable instead of http 302.
        QTest::newRow("redirect elsewhere")
            << QByteArray("HTTP/1.1 302 Found\r\nLocation: http://elsewhere.invalid/\r\nContent-Length: 0\r\n"
                          "Connection: close\r\n\r\n")
            << APIError::http(302, "http_302", "");
    }
    void errorMapping()
    {
        QFETCH(QByteArray, answer);
        QFETCH(APIError, expected);
        ClientFixture f;
        // Every attempt gets the same answer (the network layer may resend on its own).
        f.server.setHandler([answer](const LoopbackHttpServer::Request &) { return Answer::raw(answer); });
        const auto error = apiFailure(f.client.fetch(f.client.buildRequest("me", "GET", 10s)));
        QVERIFY(error);
        // Printing the actual error tells which part differs. The check above comes first because
        // an empty optional must not be dereferenced.
        QVERIFY2(*error == expected, qPrintable(describe(*error)));
    }

    void transportFailuresAreUnreachable_data()
    {
        QTest::addColumn<int>("kind"); // 0 refused, 1 dropped before answer, 2 cut mid-body, 3 not HTTP,
                                       // 4 closed before the declared length
        QTest::newRow("refused") << 0;
        QTest::newRow("dropped") << 1;
        QTest::newRow("cut mid-body") << 2;
        QTest::newRow("garbage instead of HTTP") << 3;
        QTest::newRow("closed before the declared length") << 4;
    }
    void transportFailuresAreUnreachable()
    {
        QFETCH(int, kind);
        ClientFixture f;
        QUrl base = f.server.baseUrl();
        if (kind == 0) {
            // The block ends the server's life but keeps its address, so the connection is
            // refused.
            LoopbackHttpServer closed;
            base = closed.baseUrl();
        } else if (kind == 1) {
            f.server.setHandler([](const LoopbackHttpServer::Request &) { return Answer::dropped(); });
        } else if (kind == 2) {
            f.server.setHandler([](const LoopbackHttpServer::Request &) {
                // Announces 100 bytes, sends the 5 bytes of {"ok" and breaks the connection.
                return Answer::raw("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"ok\"").drop();
            });
        } else if (kind == 3) {
            f.server.setHandler([](const LoopbackHttpServer::Request &) {
                // The first line is no HTTP status line, so there is no status to report and the
                // failure belongs to the transport.
                return Answer::raw("SSH-2.0-OpenSSH\r\n\r\nhello");
            });
        } else {
            f.server.setHandler([](const LoopbackHttpServer::Request &) {
                // The 15 bytes sent are a complete JSON object that would decode as a user. It
                // must still fail, because 100 bytes were declared and the answer was cut short.
                return Answer::raw("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n"
                                   R"({"user_id":"u"})");
            });
        }
        LiveAPIClient client = f.clientAt(base.toString());
        const auto error = apiFailure(client.fetch(client.buildRequest("me", "GET", 10s)));
        QVERIFY(error);
        QCOMPARE(error->kind(), APIError::Case::Unreachable);
        QVERIFY(!error->message().isEmpty());
    }

    // A reply that is not HTTP at all (here a file) has no status: http 0.
    void replyWithoutHttpStatus()
    {
        QTemporaryDir dir;
        // The file carries the name of the requested path, so base directory plus "me" leads to
        // it.
        QFile file(dir.filePath("me"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"user_id":"u"})");
        // Closing writes out the buffered bytes before the client opens the file.
        file.close();
        ClientFixture f;
        // The trailing slash makes the directory the base under which "me" is looked up.
        LiveAPIClient client = f.clientAt(QUrl::fromLocalFile(dir.path() + "/").toString());
        const auto error = apiFailure(client.fetch(client.buildRequest("me", "GET", 10s)));
        // The content would decode as a user; the missing status alone makes this an error.
        QCOMPARE(error, APIError::http(0, "http_0", ""));
    }

    void timeoutIsUnreachable()
    {
        ClientFixture f;
        f.server.enqueue(Answer::stalled());
        // The server accepts the request and then stays silent, so the 200 ms timeout is what ends
        // it.
        const auto error = apiFailure(f.client.fetch(f.client.buildRequest("me", "GET", 200ms)));
        QVERIFY(error);
        QCOMPARE(error->kind(), APIError::Case::Unreachable);
    }

    // A request ends at its deadline however steadily the answer trickles in (the
    // timeout alone counts only a silence), and its transfer is stopped.
    void aTrickleMeetsTheRequestsDeadline()
    {
        ClientFixture f;
        f.server.setHandler([](const LoopbackHttpServer::Request &) { return Answer::trickling(); });
        LiveAPIClient::Request request = f.client.buildRequest("me", "GET", 5s);
        // Well below the 5 s timeout, and bytes keep arriving more often than that, so the
        // deadline is the limit that strikes.
        request.deadline = 1500ms;
        const auto error = apiFailure(f.client.fetch(request));
        QVERIFY(error);
        QCOMPARE(error->kind(), APIError::Case::Unreachable);
        // The server notices the closed connection only as the event loop turns, hence the wait
        // instead of a direct comparison.
        QVERIFY(AsyncTest::waitUntil([&] { return f.server.closedByClientMidAnswer() == 1; }));
    }

    // A head that never ends, sent as fast as the client takes it: the request fails as
    // out of reach once the head passes its bound (each attempt), and every connection it
    // opened is closed; nothing of it runs on.
    void aHeadThatNeverEndsFailsTheRequest_data()
    {
        QTest::addColumn<bool>("health"); // the health probe, else a whole answer that is tried twice
        QTest::newRow("whole answer") << false;
        QTest::newRow("health probe") << true;
    }
    void aHeadThatNeverEndsFailsTheRequest()
    {
        QFETCH(bool, health);
        ClientFixture f;
        f.server.setHandler([](const LoopbackHttpServer::Request &) { return endlessHead(); });
        if (health) {
            // Compared as an optional holding false, so an empty optional would not pass as an
            // unhealthy answer.
            QCOMPARE(AsyncTest::run(f.client.health()), std::optional<bool>(false));
            QCOMPARE(f.server.requestCount(), 1);
        } else {
            const auto error = apiFailure(f.client.me());
            QVERIFY(error);
            QVERIFY(error->isOffline());
            // An overlong head counts as a passing failure: me() tries once more, while the probe
            // above stops after one request.
            QCOMPARE(f.server.requestCount(), 2);
        }
        // Expects 1 closed connection for the probe and 2 for me(), so the first attempt must be
        // closed as well as the last.
        QVERIFY(AsyncTest::waitUntil([&] { return f.server.closedByClientMidAnswer() == f.server.requestCount(); }));
    }

    void cancellingWhileLoadingAbortsTheRequest()
    {
        ClientFixture f;
        f.server.enqueue(Answer::stalled());
        CancellationSource source;
        auto task = f.client.me(source.token());
        // Makes sure the cancel meets a request already on the wire, not one still waiting to be
        // sent.
        QVERIFY(AsyncTest::waitUntil([&] { return f.server.requestCount() == 1; }));
        source.cancel();
        // Cancellation keeps its own exception type; turned into an APIError it would look like a
        // failed service.
        QVERIFY_THROWS_EXCEPTION(OperationCancelled, AsyncTest::run(std::move(task)));
        QVERIFY(AsyncTest::waitUntil([&] { return f.server.closedByClientMidAnswer() == 1; }));
        // No pause was asked for, so a cancelled request does not enter the retry path.
        QVERIFY(f.clock.requestedSleeps().isEmpty());
    }

    // A whole answer may hold maxReplyBytes; a longer one fails at once, and is not
    // fetched again.
    void answerBodiesAreCapped_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("declared"); // with Content-Length
        QTest::addColumn<bool>("passes");
        const int cap = int(LiveAPIClient::maxReplyBytes);
        QTest::newRow("at the cap") << 200 << cap << true << true;
        // One byte more than allowed, the smallest size that has to fail.
        QTest::newRow("over, length declared") << 200 << cap + 1 << true << false;
        // Without a declared length the excess shows only by counting the bytes as they arrive.
        QTest::newRow("over, length not declared") << 200 << cap + 1 << false << false;
        // The size outweighs the status: the caller gets a decoding error, not http 500.
        QTest::newRow("error body over") << 500 << cap + 1 << true << false;
    }
    void answerBodiesAreCapped()
    {
        QFETCH(int, status);
        QFETCH(int, size);
        QFETCH(bool, declared);
        QFETCH(bool, passes);
        ClientFixture f;
        const QByteArray body(size, 'x');
        f.server.setHandler([status, body, declared](const LoopbackHttpServer::Request &) {
            if (declared)
                return Answer::status(status, body, "text/plain");
            // With no Content-Length the end of the body is marked by closing the connection.
            return Answer::raw("HTTP/1.1 " + QByteArray::number(status) + " Status\r\nConnection: close\r\n\r\n")
                .write(body);
        });
        // Returns the number of bytes instead of parsing them, so the row at the cap proves that
        // the whole body arrived, and a run of x needs no valid JSON.
        LiveAPIClient::Decoder<qsizetype> length = [](const QByteArray &bytes) { return bytes.size(); };
        auto sending = f.client.send<qsizetype>(f.client.buildRequest("me", "GET", 10s), true, length);
        if (passes) {
            QCOMPARE(AsyncTest::run(std::move(sending), 60s), std::optional<qsizetype>(size));
        } else {
            const auto error = apiFailure(std::move(sending));
            QVERIFY(error && error->is(APIError::Case::Decoding));
        }
        QCOMPARE(f.server.requestCount(), 1);
    }

    // The session deletes its replies when it goes; a load in progress then ends as
    // cancelled, and one whose reader was already woken touches nothing that is gone.
    void sessionGoingAwayEndsALoad_data()
    {
        QTest::addColumn<bool>("cancelledFirst");
        QTest::newRow("after a cancel") << true;
        QTest::newRow("while loading") << false;
    }
    void sessionGoingAwayEndsALoad()
    {
        QFETCH(bool, cancelledFirst);
        // Server and session are held separately here, without the fixture, because the session
        // has to be destroyed while its load is still running.
        LoopbackHttpServer server;
        server.enqueue(Answer::stalled());
        auto session = std::make_unique<HttpSession>();
        CancellationSource source;
        auto loading = LiveAPIClient::load(session.get(), LiveAPIClient::Request::make(server.baseUrl(), "GET", 10s),
                                           source.token());
        QVERIFY(AsyncTest::waitUntil([&] { return server.requestCount() == 1; }));
        if (cancelledFirst)
            source.cancel(); // the load is woken, but runs only once the loop does
        // From here on the raw pointer given to load() dangles. The suspended coroutine must
        // finish without using the session or its deleted reply.
        session.reset();
        // Both rows must end alike: a vanished session looks to the caller like a cancellation.
        QVERIFY_THROWS_EXCEPTION(OperationCancelled, AsyncTest::run(std::move(loading)));
    }

    void successThatDoesNotDecodeIsSentOnce()
    {
        ClientFixture f;
        // Status 200 with a body that is not JSON: the transfer succeeded, so the failure is one
        // of decoding and a second request is not made.
        f.server.enqueue(Answer::json(200, "<html>ok</html>"));
        const auto error = apiFailure(f.client.me());
        QVERIFY(error);
        QCOMPARE(error->kind(), APIError::Case::Decoding);
        QCOMPARE(f.server.requestCount(), 1);
    }

    void passingFailureIsTriedOnceMoreAfterTheDelay()
    {
        ClientFixture f;
        f.server.enqueue(Answer::json(503, R"({"error":"busy","message":"try later"})"));
        f.server.enqueue(Answer::json(503, R"({"error":"busy","message":"second"})"));
        // Has to exist before the call, since it collects the lines while they are logged.
        LogCapture log("ai.tessolt.fexlo.api");
        const auto error = apiFailure(f.client.profile());
        // Both answers carry the same status and code; the message "second" tells that the last
        // error is the one passed on.
        QCOMPARE(error, APIError::http(503, "busy", "second"));
        QCOMPARE(f.server.requestCount(), 2);
        QCOMPARE(f.clock.requestedSleeps(), QList<std::chrono::milliseconds>{600ms});
        const auto &first = f.server.requests()[0];
        const auto &second = f.server.requests()[1];
        // The retry must repeat the request unchanged, with the same path, query and user id.
        QCOMPARE(second.target, first.target);
        QCOMPARE(second.header("x-user-id"), first.header("x-user-id"));
        // The lines name the path, status and code but leave out the server's message: "try later"
        // must not appear.
        QCOMPARE(log.texts(), (QStringList{"/profile: http 503 busy, retrying once",
                                           "/profile: failed after retry: http 503 busy"}));
    }

    void retryWaitsForTheClock()
    {
        // With false the clock moves only by advance(), so the retry stays pending until the test
        // lets time pass.
        ClientFixture f(false);
        f.server.enqueue(Answer::json(502, "{}"));
        f.server.enqueue(Answer::json(200, R"({"user_id":"u7"})"));
        auto task = f.client.me();
        QVERIFY(AsyncTest::waitUntil([&] { return f.clock.pendingSleeps() == 1; }));
        QCOMPARE(f.server.requestCount(), 1);
        // At 599 ms the sleep must still be pending; the next millisecond completes the 600 ms and
        // lets the second request go.
        f.clock.advance(599ms);
        QCOMPARE(f.clock.pendingSleeps(), 1);
        f.clock.advance(1ms);
        QCOMPARE(AsyncTest::run(std::move(task)), RemoteUser(QStringLiteral("u7")));
        QCOMPARE(f.server.requestCount(), 2);
    }

    void lastingFailuresAreNotRetried_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("404") << 404 << QByteArray("{}");
        QTest::newRow("429") << 429 << QByteArray(R"({"error":"daily_cap"})");
        QTest::newRow("501") << 501 << QByteArray("{}");
        // A 503 is otherwise retried, as with "busy"; the code "killed" marks it as lasting. In
        // the next row "global_cap" does the same for a 500.
        QTest::newRow("503 killed") << 503 << QByteArray(R"({"error":"killed"})");
        QTest::newRow("500 global_cap") << 500 << QByteArray(R"({"error":"global_cap"})");
    }
    void lastingFailuresAreNotRetried()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        ClientFixture f;
        f.server.enqueue(Answer::json(status, body));
        const auto error = apiFailure(f.client.drill());
        QVERIFY(error);
        QCOMPARE(error->status(), status);
        QCOMPARE(f.server.requestCount(), 1);
        // Neither a second request nor a pause: the failure goes straight back to the caller.
        QVERIFY(f.clock.requestedSleeps().isEmpty());
    }

    void unreachableServiceIsTriedTwice()
    {
        ClientFixture f;
        QUrl base;
        {
            LoopbackHttpServer closed;
            base = closed.baseUrl();
        }
        LiveAPIClient client = f.clientAt(base.toString());
        LogCapture log("ai.tessolt.fexlo.api");
        const auto error = apiFailure(client.mistakes());
        QVERIFY(error && error->isOffline());
        // Nobody listens, so no server can count the attempts. The one recorded pause and the two
        // log lines stand in for the count.
        QCOMPARE(f.clock.requestedSleeps(), QList<std::chrono::milliseconds>{600ms});
        QCOMPARE(log.texts(), (QStringList{"/mistakes: unreachable, retrying once",
                                           "/mistakes: failed after retry: unreachable"}));
    }

    // A refused token is forgotten only when a retried fetch meets it.
    void invalidTokenHook_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("code");
        // How often the hook must be called: 0 or 1.
        QTest::addColumn<int>("calls");
        QTest::newRow("me 401 invalid_token") << "me" << 401 << QByteArray("invalid_token") << 1;
        QTest::newRow("drill 401 invalid_token") << "drill" << 401 << QByteArray("invalid_token") << 1;
        // The rows with me vary one condition each: another code on a 401, or the right code on a
        // 403, must leave the token alone.
        QTest::newRow("me 401 other") << "me" << 401 << QByteArray("expired") << 0;
        QTest::newRow("me 403 invalid_token") << "me" << 403 << QByteArray("invalid_token") << 0;
        // The right status and code, but feedback and deleteMe send once without the retrying
        // path, so the hook stays silent.
        QTest::newRow("feedback 401 invalid_token") << "feedback" << 401 << QByteArray("invalid_token") << 0;
        QTest::newRow("deleteMe 401 invalid_token") << "deleteMe" << 401 << QByteArray("invalid_token") << 0;
    }
    void invalidTokenHook()
    {
        QFETCH(QString, operation);
        QFETCH(int, status);
        QFETCH(QByteArray, code);
        QFETCH(int, calls);
        QStringList told;
        // Both hooks are in place before the request goes out; told is filled through a reference
        // and read at the end of the test.
        LiveAPIClient::setOnInvalidToken([&told](const QString &id) { told.append(id); });
        LiveAPIClient::setToken([](const QString &) -> std::optional<QString> { return QStringLiteral("old"); });
        ClientFixture f;
        // Splices the code between two raw strings: expired gives {"error":"expired"}.
        f.server.enqueue(Answer::json(status, R"({"error":")" + code + R"("})"));
        std::optional<APIError> error;
        if (operation == "me")
            error = apiFailure(f.client.me());
        else if (operation == "drill")
            error = apiFailure(f.client.drill());
        else if (operation == "feedback")
            error = apiFailure(f.client.feedback(FeedbackRequest("r1", FeedbackVerdict::good)));
        else
            error = apiFailure(f.client.deleteMe());
        QCOMPARE(error, APIError::http(status, QString::fromUtf8(code), ""));
        // Builds the expected list from the count: 0 gives an empty list, 1 gives the client's
        // user id once.
        QCOMPARE(told, QStringList(QList<QString>(calls, QStringLiteral("user-1"))));
        // Reporting the refused token does not send the request again, not even for me and drill.
        QCOMPARE(f.server.requestCount(), 1);
    }

    void atMostFourRequestsPerHostAtOnce()
    {
        ClientFixture f;
        // Each answer waits, before its first byte, until the test releases it.
        f.server.setHandler([](const LoopbackHttpServer::Request &) {
            return Answer().hold().write(httpReply(200, R"({"user_id":"u"})"));
        });
        // The tasks start as they are created, so all six are under way before the test first
        // waits. The vector keeps them alive until their results are read.
        std::vector<QCoro::Task<RemoteUser>> tasks;
        for (int i = 0; i < 6; ++i)
            tasks.push_back(f.client.me());
        QVERIFY(AsyncTest::waitUntil([&] { return f.server.heldAnswers() == 4; }));
        // Give a fifth request every chance to go out.
        QTest::qWait(50);
        // Six calls were started but just four reached the server; the other two wait on the
        // client's side.
        QCOMPARE(f.server.requestCount(), 4);
        // Goes on until all six requests have arrived and no answer is held back any more.
        while (f.server.requestCount() < 6 || f.server.heldAnswers() > 0) {
            f.server.release();
            // After a release nothing may be held for a moment. Waiting runs the event loop, so
            // that a queued request can arrive or the sixth be counted; without it the loop would
            // spin in vain.
            QVERIFY(AsyncTest::waitUntil([&] {
                return f.server.heldAnswers() > 0 || f.server.requestCount() == 6;
            }));
            if (f.server.requestCount() == 6)
                f.server.release();
        }
        for (auto &task : tasks)
            QCOMPARE(AsyncTest::run(std::move(task)), RemoteUser(QStringLiteral("u")));
        // The peak over the whole test: the limit of four also held while the last two requests
        // moved up.
        QCOMPARE(f.server.maxConcurrentRequests(), 4);
    }

    void httpErrorReadsTheBody()
    {
        // httpError() is called directly with status and body, so these cases need neither a
        // server nor a client object.
        QCOMPARE(LiveAPIClient::httpError(503, R"({"error":"busy","message":"later"})", std::nullopt),
                 APIError::http(503, "busy", "later"));
        // Status 0 goes through the same fallback as any other and gives http_0.
        QCOMPARE(LiveAPIClient::httpError(0, "", std::nullopt), APIError::http(0, "http_0", ""));
        // Both fields are present but neither is a string, so null becomes http_500 and the number
        // 5 an empty message.
        QCOMPARE(LiveAPIClient::httpError(500, R"({"error":null,"message":5})", std::nullopt),
                 APIError::http(500, "http_500", ""));
    }

    void transportErrorMapping()
    {
        // Rethrows what transportError() returned, since the type behind an exception_ptr shows
        // only in a catch. Each branch returns text from the heap, which the caller must free.
        auto mapped = [](std::exception_ptr error) {
            try {
                std::rethrow_exception(LiveAPIClient::transportError(error));
            } catch (const APIError &apiError) {
                return toString(apiError);
            } catch (const OperationCancelled &) {
                return qstrdup("cancelled");
            } catch (...) {
                return qstrdup("other");
            }
        };
        // Takes ownership of the text and frees it with delete[], matching qstrdup. The comparison
        // is stored first because the text is gone afterwards.
        auto same = [](char *text, const char *expected) {
            const bool equal = QByteArray(text) == expected;
            delete[] text;
            return equal;
        };
        // An error that is already an APIError passes through unchanged, here still as decoding,
        // and is not wrapped as unreachable.
        QVERIFY(same(mapped(std::make_exception_ptr(APIError::decoding("d"))), "decoding(0, \"\", \"d\")"));
        QVERIFY(same(mapped(std::make_exception_ptr(OperationCancelled())), "cancelled"));
        QVERIFY(same(mapped(std::make_exception_ptr(NetworkError(QNetworkReply::TimeoutError, "timed out"))),
                     "unreachable(0, \"\", \"timed out\")"));
        // An exception of an unrelated type counts as unreachable too, with its what() text as the
        // message.
        QVERIFY(same(mapped(std::make_exception_ptr(std::runtime_error("boom"))), "unreachable(0, \"\", \"boom\")"));
    }
};

// The output of moc for the Q_OBJECT class above is included last, as it needs the complete class.
FEXLO_TEST(LiveTransportTest)
#include "LiveTransportTest.moc"
