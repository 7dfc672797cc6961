#include "tests/core/client/ClientTestSupport.h"
#include "core/client/HostConnectionLimit.h"
#include "tests/support/TestRegistry.h"

#include <QJsonDocument>
#include <QTest>

using namespace std::chrono_literals;

namespace {

CorrectRequest sampleRequest()
{
    return CorrectRequest(QStringLiteral("I goed home"), Level::b1, ExplainLanguage::native, QStringLiteral("casual"),
                          InputMode::check);
}

QByteArray sse(const QByteArray &name, const QByteArray &data, const QByteArray &end = "\n")
{
    return "event: " + name + end + "data: " + data + end + end;
}

const QByteArray resultJson = R"({"corrected":"I went home","mistake":{"wrong":"goed","fix":"went"}})";

// The five events of a typical answer, as bytes and as what the client should yield.
QByteArray typicalAnswer(const QByteArray &end = "\n")
{
    return sse("delta", R"({"text":"Hel"})", end) + sse("delta", R"({"text":"lo"})", end) + sse("result", resultJson, end)
        + sse("saved", R"({"mistake_id":7})", end) + sse("done", R"({"ms":850,"ttft_ms":120,"run_id":"r1"})", end);
}

QList<StreamEvent> typicalEvents()
{
    return {StreamEvent::delta("Hel"), StreamEvent::delta("lo"),
            StreamEvent::result(CorrectionResult::fromJson(Json::parseValue(resultJson))), StreamEvent::saved(7),
            StreamEvent::done(850, 120, QStringLiteral("r1"))};
}

struct Drained
{
    QList<StreamEvent> events;
    std::exception_ptr error;
};

QCoro::Task<Drained> drain(EventStream<StreamEvent> stream, CancellationToken cancel = {})
{
    Drained out;
    try {
        while (auto event = co_await stream.next(cancel))
            out.events.append(*event);
    } catch (...) {
        out.error = std::current_exception();
    }
    co_return out;
}

std::optional<APIError> apiErrorOf(const std::exception_ptr &error)
{
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const APIError &apiError) {
        return apiError;
    } catch (...) {
        return std::nullopt;
    }
}

bool isCancellation(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const OperationCancelled &) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

Q_DECLARE_METATYPE(std::optional<StreamEvent>)

class LiveCorrectionStreamTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { resetClientGlobals(); }
    void cleanup() { resetClientGlobals(); }

    void sendsTheRequestAtOnce()
    {
        ClientFixture f;
        f.server.enqueue(Answer::events().write(typicalAnswer()));
        EventStream<StreamEvent> stream = f.client.correct(sampleRequest());
        // Nobody reads yet: the request goes out all the same.
        QVERIFY(AsyncTest::waitUntil([&] { return f.server.requestCount() == 1; }));
        const auto &request = f.server.requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.target, QByteArray("/correct?native_lang=tr"));
        QCOMPARE(request.header("accept"), QByteArray("text/event-stream"));
        QCOMPARE(request.header("content-type"), QByteArray("application/json"));
        QCOMPARE(request.header("x-user-id"), QByteArray("user-1"));
        QCOMPARE(Json::parseObject(request.body), sampleRequest().toJson());
        const auto drained = AsyncTest::run(drain(std::move(stream)));
        QCOMPARE(drained->events, typicalEvents());
        QVERIFY(!drained->error);
    }

    void yieldsEventsInOrder_data()
    {
        QTest::addColumn<int>("shape"); // 0 LF, 1 CR LF, 2 one byte per write, 3 no closing empty line
        QTest::newRow("LF") << 0;
        QTest::newRow("CR LF") << 1;
        QTest::newRow("one byte at a time") << 2;
        QTest::newRow("last event without its end") << 3;
    }
    void yieldsEventsInOrder()
    {
        QFETCH(int, shape);
        ClientFixture f;
        Answer answer = Answer::events();
        if (shape == 0) {
            answer.write(typicalAnswer());
        } else if (shape == 1) {
            answer.write(typicalAnswer("\r\n"));
        } else if (shape == 2) {
            const QByteArray bytes = typicalAnswer();
            for (char byte : bytes)
                answer.write(QByteArray(1, byte)).pause(0ms);
        } else {
            QByteArray bytes = typicalAnswer();
            bytes.chop(2); // the last data line loses its LF and the empty line
            answer.write(bytes);
        }
        f.server.enqueue(answer);
        const auto drained = AsyncTest::run(drain(f.client.correct(sampleRequest())));
        QCOMPARE(drained->events, typicalEvents());
        QVERIFY(!drained->error);
    }

    void eventsArriveWhileTheServerIsStillSending()
    {
        ClientFixture f;
        f.server.enqueue(Answer::events()
                             .write(sse("delta", R"({"text":"Hel"})"))
                             .hold()
                             .write(sse("ping", "{}") + sse("done", "{}") + sse("delta", R"({"text":"late"})")));
        EventStream<StreamEvent> stream = f.client.correct(sampleRequest());
        const auto first = AsyncTest::run([](EventStream<StreamEvent> &s) -> QCoro::Task<std::optional<StreamEvent>> {
            co_return co_await s.next();
        }(stream));
        QCOMPARE(*first, std::optional<StreamEvent>(StreamEvent::delta("Hel")));
        QCOMPARE(f.server.heldAnswers(), 1); // the server has not finished
        f.server.release();
        const auto rest = AsyncTest::run(drain(std::move(stream)));
        // "ping" is dropped; a delta after "done" still counts.
        QCOMPARE(rest->events, (QList<StreamEvent>{StreamEvent::done(std::nullopt, std::nullopt, std::nullopt),
                                                   StreamEvent::delta("late")}));
        QVERIFY(!rest->error);
    }

    void errorEventEndsTheStream()
    {
        ClientFixture f;
        f.server.enqueue(Answer::events().write(sse("delta", R"({"text":"Hel"})")
                                                + sse("error", R"({"error":"quota","message":"Too much"})")
                                                + sse("delta", R"({"text":"never"})")));
        const auto drained = AsyncTest::run(drain(f.client.correct(sampleRequest())));
        QCOMPARE(drained->events, QList<StreamEvent>{StreamEvent::delta("Hel")});
        QCOMPARE(apiErrorOf(drained->error), APIError::stream("quota", "Too much"));
    }

    // Control characters the service sends reach neither the deltas nor the result (nor,
    // through them, the panel, the store, the log or the paste); tab and line breaks stay.
    void controlCharactersStayOutOfTheEvents()
    {
        ClientFixture f;
        f.server.enqueue(Answer::events().write(
            sse("delta", "{\"text\":\"I\\u0000 went\\u001b[2J\"}")
            + sse("result", "{\"corrected\":\"I went\\u0000\\thome\\n\",\"mistake\":{\"wrong\":\"go\\u0007ed\",\"fix\":\"went\\u0000\"}}")
            + sse("done", "{}")));
        const auto drained = AsyncTest::run(drain(f.client.correct(sampleRequest())));
        QVERIFY(!drained->error);
        QVERIFY(drained->events.size() >= 2);
        QCOMPARE(drained->events[0], StreamEvent::delta(QStringLiteral("I went[2J")));
        const QJsonObject kept =
            QJsonDocument::fromJson("{\"corrected\":\"I went\\thome\\n\",\"mistake\":{\"wrong\":\"goed\",\"fix\":\"went\"}}").object();
        QCOMPARE(drained->events[1], StreamEvent::result(CorrectionResult::fromJson(kept)));
    }

    void answerWithoutEventsEndsNormally_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("html") << QByteArray("<html>\n<body>Service</body>\n</html>\n");
        QTest::newRow("only unknown events") << sse("ping", "{}") + QByteArray("data: no name\n\n");
    }
    void answerWithoutEventsEndsNormally()
    {
        QFETCH(QByteArray, body);
        ClientFixture f;
        f.server.enqueue(Answer::events().write(body));
        const auto drained = AsyncTest::run(drain(f.client.correct(sampleRequest())));
        QVERIFY(drained->events.isEmpty());
        QVERIFY(!drained->error);
    }

    void correctAllDrainsTheStream()
    {
        ClientFixture f;
        f.server.enqueue(Answer::events().write(typicalAnswer()));
        const auto all = AsyncTest::run(f.client.correctAll(sampleRequest()));
        QCOMPARE(all->text, QString("Hello"));
        QCOMPARE(all->result, CorrectionResult::fromJson(Json::parseValue(resultJson)));
        QCOMPARE(all->mistakeID, std::optional<qint64>(7));
    }

    void streamWithoutResultFailsCorrectAll()
    {
        ClientFixture f;
        f.server.enqueue(Answer::events().write(sse("delta", R"({"text":"Hel"})") + sse("done", "{}")));
        const auto error = apiFailure(f.client.correctAll(sampleRequest()));
        QCOMPARE(error, APIError::decoding("stream ended without a result"));
    }

    void openingIsRetriedOnce()
    {
        ClientFixture f;
        f.server.enqueue(Answer::json(503, R"({"error":"busy"})"));
        f.server.enqueue(Answer::events().write(typicalAnswer()));
        const auto drained = AsyncTest::run(drain(f.client.correct(sampleRequest())));
        QCOMPARE(drained->events, typicalEvents());
        QCOMPARE(f.server.requestCount(), 2);
        QCOMPARE(f.server.requests()[1].body, f.server.requests()[0].body);
        QCOMPARE(f.clock.requestedSleeps(), QList<std::chrono::milliseconds>{600ms});
    }

    // An attempt that hears nothing within the head's bound is tried again after the
    // pause, with a bound of its own; the whole run's bound still ends a run however its
    // attempts go, and a silence is out of reach.
    void aSilentAttemptIsTriedAgain_data()
    {
        QTest::addColumn<int>("headMs");
        QTest::addColumn<int>("wholeMs");
        QTest::addColumn<bool>("secondAnswers");
        QTest::addColumn<int>("requests");
        QTest::newRow("the second attempt answers") << 300 << 20'000 << true << 2;
        QTest::newRow("both stay silent") << 300 << 20'000 << false << 2;
        QTest::newRow("the whole run's bound comes first") << 20'000 << 300 << true << 1;
    }
    void aSilentAttemptIsTriedAgain()
    {
        QFETCH(int, headMs);
        QFETCH(int, wholeMs);
        QFETCH(bool, secondAnswers);
        QFETCH(int, requests);
        ClientFixture f;
        f.server.enqueue(Answer::stalled());
        f.server.enqueue(secondAnswers ? Answer::events().write(typicalAnswer()) : Answer::stalled());
        LiveAPIClient client(f.server.baseUrl(), QStringLiteral("user-1"), &f.session, f.clock,
                             LiveAPIClient::StreamLimits{std::chrono::milliseconds(headMs),
                                                         std::chrono::milliseconds(wholeMs)});
        const auto drained = AsyncTest::run(drain(client.correct(sampleRequest())), 30s);
        QCOMPARE(f.server.requestCount(), requests);
        if (requests == 2) {
            QCOMPARE(f.server.requests()[1].body, f.server.requests()[0].body);
            QCOMPARE(f.clock.requestedSleeps(), QList<std::chrono::milliseconds>{RetryPolicy::delay});
        }
        if (secondAnswers && requests == 2) {
            QCOMPARE(drained->events, typicalEvents());
            QVERIFY(!drained->error);
        } else {
            QVERIFY(drained->events.isEmpty());
            const auto error = apiErrorOf(drained->error);
            QVERIFY(error && error->isOffline());
        }
    }

    void openingFailures_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second"); // empty: no second request expected
        QTest::addColumn<APIError>("expected");
        QTest::newRow("401 invalid_token") << httpReply(401, R"({"error":"invalid_token"})") << QByteArray()
                                           << APIError::http(401, "invalid_token", "");
        QTest::newRow("503 twice") << httpReply(503, R"({"error":"busy","message":"a"})")
                                   << httpReply(503, R"({"error":"busy","message":"b"})")
                                   << APIError::http(503, "busy", "b");
        QTest::newRow("503 killed") << httpReply(503, R"({"error":"killed"})") << QByteArray()
                                    << APIError::http(503, "killed", "");
        QTest::newRow("404 html") << httpReply(404, "<html></html>", "text/html") << QByteArray()
                                  << APIError::http(404, "http_404", "");
    }
    void openingFailures()
    {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(APIError, expected);
        QStringList told;
        LiveAPIClient::setOnInvalidToken([&told](const QString &id) { told.append(id); });
        ClientFixture f;
        f.server.enqueue(Answer::raw(first));
        if (!second.isEmpty())
            f.server.enqueue(Answer::raw(second));
        const auto drained = AsyncTest::run(drain(f.client.correct(sampleRequest())));
        QVERIFY(drained->events.isEmpty());
        QCOMPARE(apiErrorOf(drained->error), expected);
        QCOMPARE(f.server.requestCount(), second.isEmpty() ? 1 : 2);
        QVERIFY(told.isEmpty());
    }

    void unreachableServiceEndsTheStream()
    {
        ClientFixture f;
        QUrl base;
        {
            LoopbackHttpServer closed;
            base = closed.baseUrl();
        }
        LiveAPIClient client = f.clientAt(base.toString());
        const auto drained = AsyncTest::run(drain(client.correct(sampleRequest())));
        QVERIFY(apiErrorOf(drained->error) && apiErrorOf(drained->error)->isOffline());
        QCOMPARE(f.clock.requestedSleeps(), QList<std::chrono::milliseconds>{600ms});
    }

    void connectionCutMidAnswerIsUnreachable()
    {
        ClientFixture f;
        f.server.enqueue(Answer::events().write(sse("delta", R"({"text":"Hel"})") + "event: delta\ndata: {\"te").drop());
        const auto drained = AsyncTest::run(drain(f.client.correct(sampleRequest())));
        QVERIFY(!drained->events.isEmpty());
        QCOMPARE(drained->events.first(), StreamEvent::delta("Hel"));
        QCOMPARE(f.server.requestCount(), 1); // nothing is retried once bytes flow
        // Qt's HTTP channel reports a cut chunked answer as a normal end when it finds the
        // socket closed with nothing left to read before it sees the socket's error. Then
        // the bytes simply ended, the unfinished event included, and the correction run
        // fails on the missing result; otherwise the cut is the unreachable error.
        if (!drained->error)
            return;
        QCOMPARE(drained->events, QList<StreamEvent>{StreamEvent::delta("Hel")});
        const auto error = apiErrorOf(drained->error);
        QVERIFY(error && error->isOffline());
    }

    void oddBytesAreAbsorbed()
    {
        ClientFixture f;
        const QByteArray huge(4 << 20, 'a');
        f.server.enqueue(Answer::events().write("event: delta\ndata: {\"text\":\"\xff\xfe ok\"}\n\n")
                             .write("event: delta\ndata: {\"text\":\"" + huge + "\"}\n\n"));
        // Four MiB through the chunked decoder take seconds on a busy machine.
        const auto drained = AsyncTest::run(drain(f.client.correct(sampleRequest())), 60s);
        QVERIFY(!drained->error);
        QCOMPARE(drained->events.size(), 2);
        QCOMPARE(drained->events[0], StreamEvent::delta(QStringLiteral("\uFFFD\uFFFD ok")));
        QCOMPARE(drained->events[1], StreamEvent::delta(QString::fromLatin1(huge)));
    }

    // Cancellation mid-stream: the transfer stops, the server sees its connection closed,
    // and nothing is delivered afterwards.
    void stoppingTheConsumerAbortsTheTransfer_data()
    {
        QTest::addColumn<int>("how"); // 0 drop the stream, 1 cancel the wait, 2 cancel()
        QTest::newRow("dropped") << 0;
        QTest::newRow("wait cancelled") << 1;
        QTest::newRow("cancel()") << 2;
    }
    void stoppingTheConsumerAbortsTheTransfer()
    {
        QFETCH(int, how);
        ClientFixture f;
        f.server.enqueue(Answer::events().write(sse("delta", R"({"text":"Hel"})")).hold().write(
            sse("delta", R"({"text":"after"})")).stall());
        std::optional<EventStream<StreamEvent>> stream(f.client.correct(sampleRequest()));
        const auto first = AsyncTest::run([](EventStream<StreamEvent> &s) -> QCoro::Task<std::optional<StreamEvent>> {
            co_return co_await s.next();
        }(*stream));
        QCOMPARE(*first, std::optional<StreamEvent>(StreamEvent::delta("Hel")));

        if (how == 0) {
            stream.reset();
        } else if (how == 1) {
            CancellationSource source;
            auto waiting = drain(std::move(*stream), source.token());
            source.cancel();
            const auto drained = AsyncTest::run(std::move(waiting));
            QVERIFY(drained->events.isEmpty());
            QVERIFY(isCancellation(drained->error));
        } else {
            stream->cancel();
        }
        QVERIFY(AsyncTest::waitUntil([&] { return f.server.closedByClientMidAnswer() == 1; }));
        f.server.release(); // the server would go on: nobody is there any more
        if (how == 2) {
            const auto drained = AsyncTest::run(drain(std::move(*stream)));
            QVERIFY(drained->events.isEmpty());
            QVERIFY(isCancellation(drained->error));
        }
        QCOMPARE(f.server.requestCount(), 1);
    }

    // The session deletes its replies when it goes. The reader resumes from the event
    // loop some time after the signal that woke it, so the reply may be gone by then.
    void sessionGoingAwayEndsTheStream_data()
    {
        QTest::addColumn<bool>("consumerStoppedFirst");
        QTest::newRow("after the consumer stopped") << true;
        QTest::newRow("while the consumer waits") << false;
    }
    void sessionGoingAwayEndsTheStream()
    {
        QFETCH(bool, consumerStoppedFirst);
        LoopbackHttpServer server;
        FakeClock clock;
        server.enqueue(Answer::events().write(sse("delta", R"({"text":"Hel"})")).hold());
        auto session = std::make_unique<HttpSession>();
        LiveAPIClient client(server.baseUrl(), QStringLiteral("user-1"), session.get(), clock);
        std::optional<EventStream<StreamEvent>> stream(client.correct(sampleRequest()));
        const auto first = AsyncTest::run([](EventStream<StreamEvent> &s) -> QCoro::Task<std::optional<StreamEvent>> {
            co_return co_await s.next();
        }(*stream));
        QCOMPARE(*first, std::optional<StreamEvent>(StreamEvent::delta("Hel")));

        if (consumerStoppedFirst)
            stream->cancel(); // the reader is woken, but runs only once the loop does
        session.reset();
        const auto drained = AsyncTest::run(drain(std::move(*stream)));
        QVERIFY(drained->events.isEmpty());
        QVERIFY(isCancellation(drained->error));
        QTest::qWait(20); // nothing of the reader is left to run
        server.release();
    }

    // However the server dawdles, the run ends within its bounds, and its host slot is
    // free again.
    void slowServersMeetTheDeadline_data()
    {
        QTest::addColumn<int>("how"); // 0 comments, 1 one byte at a time, 2 head one byte at a time
        QTest::newRow("a comment now and then") << 0;
        QTest::newRow("one byte at a time") << 1;
        QTest::newRow("the head one byte at a time") << 2;
    }
    void slowServersMeetTheDeadline()
    {
        QFETCH(int, how);
        ClientFixture f;
        const QByteArray first = sse("delta", R"({"text":"Hel"})");
        f.server.setHandler([how, first](const LoopbackHttpServer::Request &) {
            Answer answer = how == 2 ? Answer::raw({}) : Answer::events().write(first);
            const QByteArray trickle = how == 0 ? QByteArray(": still here\n")
                : how == 1                       ? ": " + QByteArray(400, 'x') // a comment that never ends
                                                 : QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n\r\n");
            for (int round = 0; round < 200; ++round) {
                if (how == 0)
                    answer.write(trickle);
                else
                    answer.write(trickle.mid(round % trickle.size(), 1));
                answer.pause(25ms);
            }
            return answer;
        });
        // The head's bound fails the last case well before the whole one;
        // the others send their head at once and dawdle for at least 5 s afterwards.
        const LiveAPIClient::StreamLimits limits =
            how == 2 ? LiveAPIClient::StreamLimits{200ms, 20s} : LiveAPIClient::StreamLimits{10s, 2s};
        LiveAPIClient client(f.server.baseUrl(), QStringLiteral("user-1"), &f.session, f.clock, limits);
        const auto drained = AsyncTest::run(drain(client.correct(sampleRequest())), 30s);
        QCOMPARE(drained->events, how == 2 ? QList<StreamEvent>() : QList<StreamEvent>{StreamEvent::delta("Hel")});
        const auto error = apiErrorOf(drained->error);
        QVERIFY(error);
        if (how == 2) {
            // Each attempt has the head's bound: the late head is tried once more.
            QVERIFY(error->isOffline());
            QCOMPARE(error->errorDescription(), APIError::unreachable({}).errorDescription());
            QCOMPARE(f.server.requestCount(), 2);
        } else {
            // The service was answering: out of time, but in reach.
            QCOMPARE(*error, APIError::tooSlow());
            QVERIFY(!error->isOffline());
            QCOMPARE(f.server.requestCount(), 1);
        }
        // The reader lets go of its slot once it has run to its end, right after the consumer.
        QVERIFY(AsyncTest::waitUntil([&] { return HostConnectionLimit::of(&f.session).active(f.server.baseUrl()) == 0; }));
    }

    // A head that never ends, sent as fast as the client takes it: each attempt of the
    // opening fails once the head passes its bound, the run ends as out of reach long
    // before the head's time bound, and both connections are closed.
    void aHeadThatNeverEndsIsUnreachable()
    {
        ClientFixture f;
        f.server.setHandler([](const LoopbackHttpServer::Request &) { return endlessHead(); });
        const auto drained = AsyncTest::run(drain(f.client.correct(sampleRequest())));
        QVERIFY(drained->events.isEmpty());
        const auto error = apiErrorOf(drained->error);
        QVERIFY(error);
        QVERIFY(error->isOffline());
        QCOMPARE(f.server.requestCount(), 2);
        QVERIFY(AsyncTest::waitUntil([&] { return f.server.closedByClientMidAnswer() == 2; }));
        QVERIFY(AsyncTest::waitUntil([&] { return HostConnectionLimit::of(&f.session).active(f.server.baseUrl()) == 0; }));
    }

    // One line may hold the client's bound (64 MiB in the program); a longer one ends the
    // stream with the decoding error, and the transfer stops.
    void overlongEventLineEndsTheStream_data()
    {
        QTest::addColumn<qsizetype>("length");
        QTest::addColumn<bool>("fails");
        const qsizetype bound = 1 << 20;
        QTest::newRow("at the bound") << bound << false;
        QTest::newRow("one byte over") << bound + 1 << true;
    }
    void overlongEventLineEndsTheStream()
    {
        QFETCH(qsizetype, length);
        QFETCH(bool, fails);
        ClientFixture f;
        LiveAPIClient::StreamLimits limits;
        limits.lineBytes = 1 << 20;
        LiveAPIClient client(f.server.baseUrl(), QStringLiteral("user-1"), &f.session, f.clock, limits);
        const QByteArray head = "data: {\"text\":\"";
        const QByteArray line = head + QByteArray(length - head.size() - 2, 'a') + "\"}";
        f.server.enqueue(Answer::events().write(sse("delta", R"({"text":"Hel"})")).write("event: delta\n" + line + "\n\n"));
        const auto drained = AsyncTest::run(drain(client.correct(sampleRequest())));
        const QList<StreamEvent> events{StreamEvent::delta("Hel"),
                                        StreamEvent::delta(QString(length - head.size() - 2, u'a'))};
        QCOMPARE(drained->events, fails ? events.mid(0, 1) : events);
        const auto error = apiErrorOf(drained->error);
        QCOMPARE(error && error->is(APIError::Case::Decoding), fails);
        // The reader lets go of its slot once it has run to its end, right after the consumer.
        QVERIFY(AsyncTest::waitUntil([&] { return HostConnectionLimit::of(&f.session).active(f.server.baseUrl()) == 0; }));
    }

    // What one event gathers is bounded like a line (64 MiB in the program), however
    // short its lines: past the bound the stream ends with the decoding error.
    void overlongEventEndsTheStream_data()
    {
        QTest::addColumn<qsizetype>("extra");
        QTest::addColumn<bool>("fails");
        QTest::newRow("at the bound") << qsizetype(0) << false;
        QTest::newRow("one byte over") << qsizetype(1) << true;
    }
    void overlongEventEndsTheStream()
    {
        QFETCH(qsizetype, extra);
        QFETCH(bool, fails);
        ClientFixture f;
        LiveAPIClient::StreamLimits limits;
        limits.eventBytes = 1 << 20;
        LiveAPIClient client(f.server.baseUrl(), QStringLiteral("user-1"), &f.session, f.clock, limits);
        // 1,024 data lines of 1 KiB fill the bound exactly; `extra` bytes more pass it.
        const QByteArray line = "data: " + QByteArray(1024 - 6, 'a') + "\n";
        Answer answer = Answer::events().write(sse("delta", R"({"text":"Hel"})"));
        for (int k = 0; k < 1024; ++k)
            answer.write(line);
        if (extra > 0)
            answer.write(":" + QByteArray(extra - 1, 'b') + "\n");
        answer.write("\n" + sse("delta", R"({"text":"lo"})"));
        f.server.enqueue(answer);
        const auto drained = AsyncTest::run(drain(client.correct(sampleRequest())));
        const QList<StreamEvent> events{StreamEvent::delta("Hel"), StreamEvent::delta("lo")};
        QCOMPARE(drained->events, fails ? events.mid(0, 1) : events);
        const auto error = apiErrorOf(drained->error);
        QCOMPARE(error && error->is(APIError::Case::Decoding), fails);
        QVERIFY(AsyncTest::waitUntil([&] { return HostConnectionLimit::of(&f.session).active(f.server.baseUrl()) == 0; }));
    }

    // Ordinary events of an answer longer than the whole answer's bound (16 MiB in the
    // program): past it the stream ends with the decoding error, and the transfer stops.
    void overlongAnswerEndsTheStream_data()
    {
        QTest::addColumn<qsizetype>("missing"); // bytes the bound is short of the answer
        QTest::addColumn<bool>("fails");
        QTest::newRow("at the bound") << qsizetype(0) << false;
        QTest::newRow("one byte over") << qsizetype(1) << true;
    }
    void overlongAnswerEndsTheStream()
    {
        QFETCH(qsizetype, missing);
        QFETCH(bool, fails);
        ClientFixture f;
        QByteArray body;
        QList<StreamEvent> events;
        for (int k = 0; k < 1024; ++k) {
            const QString text = QStringLiteral("word%1 ").arg(k).repeated(100);
            body += sse("delta", "{\"text\":\"" + text.toUtf8() + "\"}");
            events.append(StreamEvent::delta(text));
        }
        body += sse("result", resultJson) + sse("done", R"({"ms":850,"ttft_ms":120,"run_id":"r1"})");
        events += {StreamEvent::result(CorrectionResult::fromJson(Json::parseValue(resultJson))),
                   StreamEvent::done(850, 120, QStringLiteral("r1"))};
        LiveAPIClient::StreamLimits limits;
        limits.totalBytes = body.size() - missing;
        LiveAPIClient client(f.server.baseUrl(), QStringLiteral("user-1"), &f.session, f.clock, limits);
        f.server.enqueue(Answer::events().write(body));
        const auto drained = AsyncTest::run(drain(client.correct(sampleRequest())));
        // Short of its last byte, the answer's last event never ends.
        QCOMPARE(drained->events, fails ? events.mid(0, events.size() - 1) : events);
        const auto error = apiErrorOf(drained->error);
        QCOMPARE(error && error->is(APIError::Case::Decoding), fails);
        if (fails)
            QVERIFY2(error->message().contains(QStringLiteral("answer is longer than")), qPrintable(error->message()));
        QVERIFY(AsyncTest::waitUntil([&] { return HostConnectionLimit::of(&f.session).active(f.server.baseUrl()) == 0; }));
    }

    void cancellingDuringTheRetryPauseSendsNothingMore()
    {
        ClientFixture f(false);
        f.server.enqueue(Answer::json(503, "{}"));
        std::optional<EventStream<StreamEvent>> stream(f.client.correct(sampleRequest()));
        QVERIFY(AsyncTest::waitUntil([&] { return f.clock.pendingSleeps() == 1; }));
        stream.reset();
        QVERIFY(AsyncTest::waitUntil([&] { return f.clock.pendingSleeps() == 0; }));
        f.clock.advance(1s);
        QTest::qWait(20);
        QCOMPARE(f.server.requestCount(), 1);
    }

    void eventMapping_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("data");
        QTest::addColumn<std::optional<StreamEvent>>("event");
        QTest::newRow("delta") << "delta" << R"({"text":"hi"})" << std::optional(StreamEvent::delta("hi"));
        QTest::newRow("delta not json") << "delta" << "hi" << std::optional(StreamEvent::delta(""));
        QTest::newRow("delta text number") << "delta" << R"({"text":5})" << std::optional(StreamEvent::delta(""));
        QTest::newRow("saved") << "saved" << R"({"mistake_id":7})" << std::optional(StreamEvent::saved(7));
        QTest::newRow("saved without id") << "saved" << "{}" << std::optional(StreamEvent::saved(std::nullopt));
        QTest::newRow("saved id text") << "saved" << R"({"mistake_id":"7"})"
                                       << std::optional(StreamEvent::saved(std::nullopt));
        QTest::newRow("done fractional ms") << "done" << R"({"ms":850.5,"ttft_ms":120,"run_id":"r1"})"
                                            << std::optional(StreamEvent::done(std::nullopt, 120, QStringLiteral("r1")));
        QTest::newRow("done not json") << "done" << "[1]"
                                       << std::optional(StreamEvent::done(std::nullopt, std::nullopt, std::nullopt));
        QTest::newRow("ping") << "ping" << "{}" << std::optional<StreamEvent>();
        QTest::newRow("message") << "message" << R"({"text":"x"})" << std::optional<StreamEvent>();
        QTest::newRow("Delta capital") << "Delta" << R"({"text":"x"})" << std::optional<StreamEvent>();
    }
    void eventMapping()
    {
        QFETCH(QString, name);
        QFETCH(QString, data);
        QFETCH(std::optional<StreamEvent>, event);
        QCOMPARE(LiveAPIClient::streamEvent(name, data), event);
    }

    void failingEvents_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("data");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message"); // for decoding: the start of the message
        QTest::newRow("error") << "error" << R"({"error":"quota","message":"Too much"})"
                               << int(APIError::Case::Stream) << "quota" << "Too much";
        QTest::newRow("error empty") << "error" << "" << int(APIError::Case::Stream) << "error" << "";
        QTest::newRow("error code number") << "error" << R"({"error":3,"message":"m"})"
                                           << int(APIError::Case::Stream) << "error" << "m";
        QTest::newRow("result list") << "result" << "[1,2]" << int(APIError::Case::Decoding) << "" << "result: ";
        QTest::newRow("result not json") << "result" << "oops" << int(APIError::Case::Decoding) << "" << "result: ";
    }
    void failingEvents()
    {
        QFETCH(QString, name);
        QFETCH(QString, data);
        QFETCH(int, kind);
        QFETCH(QString, code);
        QFETCH(QString, message);
        try {
            LiveAPIClient::streamEvent(name, data);
            QFAIL("expected an error");
        } catch (const APIError &error) {
            QCOMPARE(int(error.kind()), kind);
            QCOMPARE(error.code(), code);
            if (error.is(APIError::Case::Decoding))
                QVERIFY2(error.message().startsWith(message), qPrintable(error.message()));
            else
                QCOMPARE(error.message(), message);
        }
    }
};

FEXLO_TEST(LiveCorrectionStreamTest)
#include "LiveCorrectionStreamTest.moc"
