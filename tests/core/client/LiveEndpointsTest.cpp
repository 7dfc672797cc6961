/*
 * Runs the client's service calls against a loopback HTTP server and checks both ends: the request
 * that arrived and the value or error handed back to the caller. In the main table a row carries a
 * coroutine that makes one call and turns its outcome into text, so calls with different return
 * types share one test body. The later tests cover what differs between calls: which failures
 * become false, which surface as an error, and which are sent a second time. Language and hooks
 * are process-wide state, so they are reset around each run. A reply has to be queued before the
 * call that consumes it.
 */
#include "core/client/NetworkError.h"
#include "tests/core/client/ClientTestSupport.h"
#include "tests/support/TestRegistry.h"

#include <QTest>

using namespace std::chrono_literals;

namespace {
// Runs one operation of the client and describes what it returned.
using Call = std::function<QCoro::Task<QString>(LiveAPIClient &)>;

// The expected texts in the table are compared character by character, so they must spell the keys
// in the order the serializer writes them, which is alphabetical in the rows here: hint, id,
// prompt.
template<typename T>
QString json(const T &value)
{
    return QString::fromUtf8(Json::serialize(value.toJson()));
}
} // namespace

// Lets QTest keep a Call in a data column and QFETCH take it out again. The macro specialises a Qt
// template, so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Call)

class LiveEndpointsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest runs this before every data row as well as every plain test, so the language that
    // endpoints() sets cannot leak from one row into the next.
    void init() { resetClientGlobals(); }
    void cleanup() { resetClientGlobals(); }

    // Method, path, body and reply of every request-and-reply endpoint.
    void endpoints_data()
    {
        // The lambdas in this column capture nothing. A coroutine lambda reaches its captures
        // through the lambda object, which may be gone after a suspension; the client comes in as
        // a parameter instead and has to outlive the run.
        QTest::addColumn<Call>("call");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body"); // empty: no body and no content-type
        QTest::addColumn<QString>("result");

        QTest::newRow("health") << Call([](LiveAPIClient &c) -> QCoro::Task<QString> {
            co_return (co_await c.health()) ? QStringLiteral("true") : QStringLiteral("false");
        }) << QByteArray(R"({"ok":true})") << QByteArray("GET") << QByteArray("/health") << QByteArray() << "true";

        QTest::newRow("drill") << Call([](LiveAPIClient &c) -> QCoro::Task<QString> {
            const auto items = co_await c.drill();
            // value() with a default keeps an empty list from being indexed out of range: the text
            // would then start with "0 " and fail the comparison instead of crashing.
            co_return QString::number(items.size()) + u' ' + json(items.value(0, DrillItem(0, "", "")));
        }) << QByteArray(R"({"items":[{"id":3,"prompt":"p","hint":"h"}]})") << QByteArray("GET")
                               << QByteArray("/drill") << QByteArray() << R"(1 {"hint":"h","id":3,"prompt":"p"})";

        QTest::newRow("answer") << Call([](LiveAPIClient &c) -> QCoro::Task<QString> {
            // The id goes into the path and just the sentence into the body, so 42 must show up in
            // /drill/42/answer and nowhere in the JSON.
            co_return json(co_await c.answer(42, QStringLiteral("I went")));
        }) << QByteArray(R"({"correct":true,"fix":"","corrected_sentence":"I went","explanation":"ok"})")
                                << QByteArray("POST") << QByteArray("/drill/42/answer")
                                << QByteArray(R"({"answer":"I went"})")
                                << R"({"correct":true,"corrected_sentence":"I went","explanation":"ok","fix":""})";

        QTest::newRow("mistakes") << Call([](LiveAPIClient &c) -> QCoro::Task<QString> {
            const auto items = co_await c.mistakes();
            // The reply names the field "fixed" while the member is fix. The other fields are left
            // out of the reply, and the item must still decode.
            co_return QString::number(items.size()) + u' ' + items.value(0, RemoteMistake(0, "", "", "", "", "", "", "", 1)).fix;
        }) << QByteArray(R"({"items":[{"id":5,"fixed":"went"}]})") << QByteArray("GET") << QByteArray("/mistakes")
                                  << QByteArray() << "1 went";

        QTest::newRow("me") << Call([](LiveAPIClient &c) -> QCoro::Task<QString> { co_return json(co_await c.me()); })
                            << QByteArray(R"({"user_id":"u1","level":"B1"})") << QByteArray("GET") << QByteArray("/me")
                            << QByteArray() << R"({"level":"B1","user_id":"u1"})";

        QTest::newRow("deleteMe") << Call([](LiveAPIClient &c) -> QCoro::Task<QString> {
            // The reply text is not JSON, so this row passes only if the call goes by the status
            // and leaves the body undecoded.
            co_await c.deleteMe();
            co_return QStringLiteral("done");
        }) << QByteArray("ignored") << QByteArray("DELETE") << QByteArray("/me") << QByteArray() << "done";

        QTest::newRow("profile") << Call([](LiveAPIClient &c) -> QCoro::Task<QString> {
            co_return json(co_await c.profile());
        }) << QByteArray(R"({"totals":{"mistakes":1,"occurrences":2,"due_now":0,"mastered":0},"top_categories":[]})")
                                 << QByteArray("GET") << QByteArray("/profile") << QByteArray()
                                 << R"({"top_categories":[],"totals":{"due_now":0,"mastered":0,"mistakes":1,"occurrences":2}})";

        QTest::newRow("translate") << Call([](LiveAPIClient &c) -> QCoro::Task<QString> {
            // Two languages are in play: the one given here travels in the body as tr, while the
            // query carries the process-wide one, which endpoints() has set to de.
            const auto result = co_await c.translate(TranslateRequest(QStringLiteral("Merhaba"), NativeLanguage::tr));
            co_return result.translation;
        }) << QByteArray(R"({"translation":"Hello","direction":"to_english"})") << QByteArray("POST")
                                   << QByteArray("/translate") << QByteArray(R"({"native_lang":"tr","text":"Merhaba"})")
                                   << "Hello";

        QTest::newRow("feedback") << Call([](LiveAPIClient &c) -> QCoro::Task<QString> {
            // Like deleteMe, this must succeed on a 200 whose body cannot be parsed.
            co_await c.feedback(FeedbackRequest(QStringLiteral("r1"), FeedbackVerdict::good));
            co_return QStringLiteral("sent");
        }) << QByteArray("not json") << QByteArray("POST") << QByteArray("/feedback")
                                  << QByteArray(R"({"run_id":"r1","verdict":"good"})") << "sent";
    }
    void endpoints()
    {
        QFETCH(Call, call);
        QFETCH(QByteArray, reply);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        QFETCH(QString, result);
        // Has to come before the call, which puts the current language into its query. Choosing
        // one that no row uses in its body keeps the two apart.
        NativeLanguage::setCurrent(NativeLanguage::de);
        ClientFixture f;
        f.server.enqueue(Answer::json(200, reply));
        QCOMPARE(AsyncTest::run(call(f.client)), result);
        // Also guards the next line: a failed QCOMPARE leaves the function, so first() is not
        // reached with an empty list.
        QCOMPARE(f.server.requestCount(), 1);
        const auto &request = f.server.requests().first();
        QCOMPARE(request.method, method);
        QCOMPARE(request.path, path);
        QCOMPARE(request.queryItem("native_lang"), QString("de"));
        QCOMPARE(request.header("x-user-id"), QByteArray("user-1"));
        if (body.isEmpty()) {
            QVERIFY(request.body.isEmpty());
        } else {
            // Both sides are parsed first, so key order and spacing in the sent body do not
            // matter, unlike in the result column.
            QCOMPARE(Json::parseObject(request.body), Json::parseObject(body));
            QCOMPARE(request.header("content-type"), QByteArray("application/json"));
        }
    }

    void healthIsFalseOnAnyFailure_data()
    {
        QTest::addColumn<QByteArray>("answer"); // empty: nobody listens; "trickle": two bytes a second
        QTest::addColumn<bool>("healthy");
        // Healthy takes a 200 and a JSON true under "ok". The rows below break one condition at a
        // time: the text "true" is not converted, and a 503 outweighs a body that says true.
        QTest::newRow("ok true") << httpReply(200, R"({"ok":true})") << true;
        QTest::newRow("ok false") << httpReply(200, R"({"ok":false})") << false;
        QTest::newRow("no ok") << httpReply(200, R"({"status":"fine"})") << false;
        QTest::newRow("ok as text") << httpReply(200, R"({"ok":"true"})") << false;
        QTest::newRow("not json") << httpReply(200, "OK", "text/plain") << false;
        QTest::newRow("503") << httpReply(503, R"({"ok":true})") << false;
        QTest::newRow("unreachable") << QByteArray() << false;
        QTest::newRow("a trickle") << QByteArray("trickle") << false;
    }
    void healthIsFalseOnAnyFailure()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, healthy);
        ClientFixture f;
        QUrl base = f.server.baseUrl();
        if (answer.isEmpty()) {
            // Created just to obtain a port. It is destroyed at the end of this block, so base
            // then names an address where nobody listens.
            LoopbackHttpServer closed;
            base = closed.baseUrl();
        } else {
            f.server.enqueue(answer == "trickle" ? Answer::trickling() : Answer::raw(answer));
        }
        LiveAPIClient client = f.clientAt(base.toString());
        QCOMPARE(AsyncTest::run(client.health()), healthy);
        // The unreachable row leaves this at 0, as its client points at the other address; the
        // remaining rows may reach 1.
        QVERIFY(f.server.requestCount() <= 1); // a failing probe is not retried
        QVERIFY(f.clock.requestedSleeps().isEmpty());
    }

    void cancelledHealthProbeIsFalse()
    {
        ClientFixture f;
        f.server.enqueue(Answer::stalled());
        CancellationSource source;
        auto probe = f.client.health(source.token());
        // QCoro tasks start when called, so the request goes out before anything awaits the probe.
        // Waiting for its arrival makes sure the cancel hits a probe in progress.
        QVERIFY(AsyncTest::waitUntil([&] { return f.server.requestCount() == 1; }));
        source.cancel();
        // Cancelling must not throw here: the caller gets a plain false, as with any other failed
        // probe.
        QCOMPARE(AsyncTest::run(std::move(probe)), false);
    }

    void listRepliesMustHoldItems_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("bare list") << QByteArray(R"([{"id":1,"prompt":"p","hint":"h"}])");
        QTest::newRow("no items") << QByteArray(R"({"list":[]})");
        // One item lacking a prompt must fail the whole reply; it is neither skipped nor filled
        // with a default.
        QTest::newRow("item without prompt") << QByteArray(R"({"items":[{"id":1,"hint":"h"}]})");
    }
    void listRepliesMustHoldItems()
    {
        QFETCH(QByteArray, reply);
        ClientFixture f;
        f.server.enqueue(Answer::json(200, reply));
        const auto error = apiFailure(f.client.drill());
        QVERIFY(error);
        QCOMPARE(error->kind(), APIError::Case::Decoding);
        QCOMPARE(f.server.requestCount(), 1);
    }

    void deleteMeResults()
    {
        ClientFixture f;
        f.server.enqueue(Answer::status(204, {}, {}));
        // A 204 has no body at all, which must count as success just as a 200 does.
        QVERIFY(AsyncTest::run(f.client.deleteMe()));
        f.server.enqueue(Answer::json(404, R"({"error":"no_user"})"));
        QCOMPARE(apiFailure(f.client.deleteMe()), APIError::http(404, "no_user", ""));
        // One request for the 204 and one for the 404, so the failed deletion was not repeated.
        QCOMPARE(f.server.requestCount(), 2);
    }

    // Without a network deleteMe() passes the loading error on; feedback() maps it.
    void failuresWithoutANetwork()
    {
        ClientFixture f;
        QUrl base;
        {
            // The inner block closes the server before the client is built, so both calls below
            // meet a refused connection.
            LoopbackHttpServer closed;
            base = closed.baseUrl();
        }
        LiveAPIClient client = f.clientAt(base.toString());
        QVERIFY_THROWS_EXCEPTION(NetworkError, AsyncTest::run(client.deleteMe()));
        const auto error = apiFailure(client.feedback(FeedbackRequest(QStringLiteral("r"), FeedbackVerdict::badFix)));
        QVERIFY(error && error->isOffline());
        QVERIFY(f.clock.requestedSleeps().isEmpty()); // neither retries
    }

    void translateAnsweredBusyTwice()
    {
        ClientFixture f;
        f.server.enqueue(Answer::json(503, R"({"error":"busy","message":"one"})"));
        f.server.enqueue(Answer::json(503, R"({"error":"busy","message":"two"})"));
        const auto error = apiFailure(f.client.translate(TranslateRequest(QStringLiteral("x"), NativeLanguage::tr)));
        // The message "two" shows that the caller gets the error of the second attempt, not of the
        // first.
        QCOMPARE(error, APIError::http(503, "busy", "two"));
        QCOMPARE(f.server.requestCount(), 2);
        // The pause is read from the fixture's clock: one sleep of 600 ms, hence a single retry.
        QCOMPARE(f.clock.requestedSleeps(), QList<std::chrono::milliseconds>{600ms});
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the output of moc has to be included here,
// after the complete class.
FEXLO_TEST(LiveEndpointsTest)
#include "LiveEndpointsTest.moc"
