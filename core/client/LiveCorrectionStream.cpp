// The correction stream of the live client: the request, the opening with its one
// retry, and the reading of server-sent events line by line as they arrive.
#include "core/client/LiveAPIClient.h"

#include "core/client/HostConnectionLimit.h"
#include "core/client/NetworkError.h"
#include "core/client/ReplyHandle.h"
#include "core/client/SSEReader.h"
#include "core/system/Completion.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QElapsedTimer>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr auto correctTimeout = 30s;
// How the answer is read: a slice at a time, for at most a turn's share of the main
// thread, with at most a buffer's worth waiting unread in the reply.
constexpr qint64 sliceBytes = 16 << 10;
constexpr auto turnShare = 4ms;
constexpr qint64 unreadBufferBytes = 1 << 20;

// An answer whose head said 2xx, with the host slot it holds.
struct OpenAnswer
{
    ReplyHandle reply;
    HostConnectionLimit::Slot slot;
};

QString inSeconds(std::chrono::milliseconds duration)
{
    return QString::number(double(duration.count()) / 1000.0);
}

// Sends the request and waits for the head of the answer (the caller bounds the wait
// through `cancel`). A 2xx head opens the stream; any other status reads the error body
// whole (within LiveAPIClient::maxReplyBytes) and throws APIError::http (no user id: a
// refused token is not forgotten here).
QCoro::Task<OpenAnswer> openStream(QNetworkAccessManager *session, LiveAPIClient::Request request,
                                   CancellationToken cancel)
{
    auto acquiring = HostConnectionLimit::of(session).acquire(request.request.url(), cancel);
    HostConnectionLimit::Slot slot = co_await std::move(acquiring);

    bool cancelled = false;
    Completion<> head;
    OpenAnswer open{ReplyHandle(LiveAPIClient::start(session, request)), std::move(slot)};
    const ReplyHandle &reply = open.reply;
    QNetworkReply *raw = reply.get();
    // The reply stops taking bytes from its connection once this much waits unread, so
    // a service faster than the reader fills the socket, not our memory.
    raw->setReadBufferSize(unreadBufferBytes);
    QObject::connect(raw, &QNetworkReply::metaDataChanged, [head]() mutable { head.resolve(); });
    QObject::connect(raw, &QNetworkReply::finished, [head]() mutable { head.resolve(); });
    QObject::connect(raw, &QObject::destroyed, [head]() mutable { head.resolve(); });
    // Aborting finishes the reply, which wakes the wait.
    auto stop = [&reply] {
        if (QNetworkReply *current = reply.get())
            current->abort();
    };
    const auto registration = cancel.onCancel([&cancelled, stop] {
        cancelled = true;
        stop();
    });
    co_await head.wait();

    // Only now, after the wait, is it known whether the reply still exists.
    QNetworkReply *current = reply.get();
    if (cancelled || !current)
        throw OperationCancelled();
    const QVariant statusAttribute = current->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
    // A 2xx head opens the stream even when the transfer already broke off after it: the
    // events that did arrive are still read, then the stream fails.
    if (status >= 200 && status <= 299)
        co_return std::move(open);
    const auto failedInTransfer = [status](QNetworkReply *answer) {
        const QNetworkReply::NetworkError error = answer->error();
        return error != QNetworkReply::NoError && !(status > 0 && NetworkError::comesFromStatus(error));
    };
    if (current->isFinished() && failedInTransfer(current))
        std::rethrow_exception(LiveAPIClient::transportError(
            std::make_exception_ptr(NetworkError(current->error(), current->errorString()))));

    // Read the error body to its end, within the cap.
    QByteArray body;
    bool tooLarge = false;
    Completion<> ended;
    auto take = [&reply, &body, &tooLarge] {
        if (!tooLarge && !reply.readInto(body, LiveAPIClient::maxReplyBytes))
            tooLarge = true;
    };
    QObject::connect(current, &QNetworkReply::readyRead, take);
    QObject::connect(current, &QNetworkReply::finished, [take, ended]() mutable {
        take();
        ended.resolve();
    });
    QObject::connect(current, &QObject::destroyed, [ended]() mutable { ended.resolve(); });
    take();
    if (current->isFinished())
        ended.resolve();
    co_await ended.wait();

    current = reply.get();
    if (cancelled || !current)
        throw OperationCancelled();
    if (tooLarge)
        throw APIError::decoding(u"The answer is larger than %1 MiB."_s.arg(LiveAPIClient::maxReplyBytes >> 20));
    // A failure while reading the error body is passed on as the network layer reports it.
    if (failedInTransfer(current))
        throw NetworkError(current->error(), current->errorString());
    throw LiveAPIClient::httpError(status, body, std::nullopt);
}

// Reads the bytes of an open answer as they arrive, within the line, event and whole
// answer bounds, and hands each event on. It reads a slice at a time and only for a
// short while in one turn of the event loop, so that a service sending faster than the
// events can be taken never keeps the main thread (and a key press) waiting.
class AnswerReader
{
public:
    AnswerReader(EventStream<StreamEvent>::Producer producer, const LiveAPIClient::StreamLimits &limits)
        : m_producer(std::move(producer))
        , m_reader(limits.lineBytes, limits.eventBytes, limits.totalBytes)
    {
    }

    // Reads what has arrived, for at most `turnShare`; true once the
    // answer is over (ended, failed or stopped). Called while the reply surely exists.
    bool consume(QNetworkReply *reply)
    {
        QElapsedTimer turn;
        turn.start();
        while (!m_stopped && reply->isOpen() && reply->bytesAvailable() > 0) {
            if (m_producer.isTerminated()) {
                // Nobody takes the events any more: reading on would be wasted.
                fail(std::make_exception_ptr(OperationCancelled()));
                break;
            }
            const QByteArray slice = reply->read(std::min(reply->bytesAvailable(), sliceBytes));
            deliver(m_reader.feed(slice));
            if (const std::optional<QString> failure = m_reader.failure())
                fail(std::make_exception_ptr(APIError::decoding(*failure)));
            if (turn.nsecsElapsed() >= std::chrono::nanoseconds(turnShare).count())
                break;
        }
        return m_stopped;
    }

    // The answer's bytes ended normally: the unfinished line and the pending event count.
    void finish()
    {
        if (!m_stopped)
            deliver(m_reader.finish());
        if (!m_stopped)
            m_producer.finish();
        m_stopped = true;
    }

    void fail(std::exception_ptr error)
    {
        if (!m_stopped)
            m_producer.fail(std::move(error));
        m_stopped = true;
    }

    bool stopped() const { return m_stopped; }

private:
    void deliver(const QList<SSEParser::Event> &events)
    {
        for (const SSEParser::Event &event : events) {
            if (m_stopped || m_producer.isTerminated())
                return;
            try {
                if (auto mapped = LiveAPIClient::streamEvent(event.name, event.data))
                    m_producer.yield(std::move(*mapped));
            } catch (...) {
                fail(std::current_exception());
            }
        }
    }

    EventStream<StreamEvent>::Producer m_producer;
    SSEReader m_reader;
    bool m_stopped = false;
};

// One attempt of the opening within its own bound for the head: an attempt that hears
// nothing in time fails as unreachable, which the retry policy tries once more.
QCoro::Task<OpenAnswer> openWithin(QNetworkAccessManager *session, LiveAPIClient::Request request,
                                   std::chrono::milliseconds bound, CancellationToken cancel)
{
    CancellationSource attempt(cancel);
    bool late = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [&late, &attempt] {
        late = true;
        attempt.cancel();
    });
    deadline.start(bound);
    std::exception_ptr failure;
    try {
        auto opening = openStream(session, std::move(request), attempt.token());
        co_return co_await std::move(opening);
    } catch (...) {
        failure = std::current_exception();
    }
    if (late && !cancel.isCancelled())
        throw APIError::unreachable(u"No answer within %1 s."_s.arg(inSeconds(bound)));
    std::rethrow_exception(failure);
}

// The background reading of one correction: open (with one retry), then read to the end,
// all within the deadline of the whole run. Holds the session, the request and the
// stream's producer, never the client.
QCoro::Task<void> readCorrection(QNetworkAccessManager *session, LiveAPIClient::Request request, Clock *clock,
                                 LiveAPIClient::StreamLimits limits,
                                 EventStream<StreamEvent>::Producer producer,
                                 std::shared_ptr<CancellationSource> source)
{
    // Stopped by the consumer, or by the deadline of the whole run.
    CancellationSource run(source->token());
    bool overtime = false;
    QTimer wholeDeadline;
    wholeDeadline.setSingleShot(true);
    QObject::connect(&wholeDeadline, &QTimer::timeout, [&overtime, &run] {
        overtime = true;
        run.cancel();
    });
    wholeDeadline.start(limits.whole);
    // Out of time before the head is out of reach; after it the service is answering,
    // which tells nothing against the connection.
    bool headReached = false;
    const auto overtimeError = [&limits, &headReached] {
        return std::make_exception_ptr(
            headReached ? APIError::tooSlow()
                        : APIError::unreachable(u"No answer within %1 s."_s.arg(inSeconds(limits.whole))));
    };
    const CancellationToken cancel = run.token();
    try {
        // Each attempt has its own bound for the head, so a first attempt that hears
        // nothing is still tried again; the whole run's bound covers both.
        std::function<QCoro::Task<OpenAnswer>()> attempt = [session, request, bound = limits.firstByte, cancel] {
            return openWithin(session, request, bound, cancel);
        };
        auto opened = RetryPolicy::once<OpenAnswer>(u"/correct"_s, RetryPolicy::delay, attempt, *clock, cancel);
        OpenAnswer open = co_await std::move(opened);
        headReached = true;
        const ReplyHandle &reply = open.reply;
        QNetworkReply *raw = reply.get();
        if (!raw)
            throw OperationCancelled();

        AnswerReader reader(producer, limits);
        Completion<> over;
        bool cancelled = false;
        // Owns the turn that goes on reading what a turn left: it ends with the reading.
        QObject turns;
        bool turnQueued = false;
        std::function<void()> settle;
        settle = [&reader, &cancelled, &reply, &turns, &turnQueued, &settle, over]() mutable {
            QNetworkReply *current = reply.get();
            if (!current || cancelled || reader.stopped()) {
                over.resolve();
                return;
            }
            if (reader.consume(current)) {
                // The reader stopped on its own (a bound, an error event): the transfer
                // ends now rather than run on into a buffer nobody reads.
                current->abort();
                over.resolve();
                return;
            }
            if (current->bytesAvailable() > 0) {
                // The turn is over with bytes left: the next turn goes on after what
                // else waits in the event loop (a key press, the view's frame).
                if (!std::exchange(turnQueued, true)) {
                    QMetaObject::invokeMethod(&turns, [&turnQueued, &settle] {
                        turnQueued = false;
                        settle();
                    }, Qt::QueuedConnection);
                }
                return;
            }
            if (!current->isFinished())
                return;
            if (current->error() == QNetworkReply::NoError)
                reader.finish();
            else
                reader.fail(LiveAPIClient::transportError(
                    std::make_exception_ptr(NetworkError(current->error(), current->errorString()))));
            over.resolve();
        };
        QObject::connect(raw, &QNetworkReply::readyRead, &turns, [&settle] { settle(); });
        QObject::connect(raw, &QNetworkReply::finished, &turns, [&settle] { settle(); });
        QObject::connect(raw, &QObject::destroyed, [over]() mutable { over.resolve(); });
        const auto registration = cancel.onCancel([&reply, &cancelled] {
            cancelled = true;
            if (QNetworkReply *current = reply.get())
                current->abort();
        });
        settle(); // what arrived with the head
        co_await over.wait();
        // The reply may be gone by now; `open` lets go of it only if it is not.
        if (!reader.stopped())
            reader.fail(overtime ? overtimeError() : std::make_exception_ptr(OperationCancelled()));
    } catch (...) {
        producer.fail(overtime ? overtimeError() : std::current_exception());
    }
}

} // namespace

std::optional<StreamEvent> LiveAPIClient::streamEvent(const QString &name, const QString &data)
{
    const QByteArray bytes = data.toUtf8();
    QJsonObject object;
    try {
        object = Json::parseObject(bytes);
    } catch (const DecodingError &) {
        // members count as absent
    }
    if (name == "delta"_L1)
        return StreamEvent::delta(Json::string(object, {"text"_L1}).value_or(QString()));
    if (name == "result"_L1) {
        try {
            return StreamEvent::result(CorrectionResult::fromJson(Json::parseValue(bytes)));
        } catch (const DecodingError &error) {
            throw APIError::decoding(u"result: "_s + error.message());
        }
    }
    if (name == "saved"_L1)
        return StreamEvent::saved(Json::integer(object, {"mistake_id"_L1}));
    if (name == "done"_L1)
        return StreamEvent::done(Json::integer(object, {"ms"_L1}), Json::integer(object, {"ttft_ms"_L1}),
                                 Json::string(object, {"run_id"_L1}));
    if (name == "error"_L1)
        throw APIError::stream(Json::string(object, {"error"_L1}).value_or(u"error"_s),
                               Json::string(object, {"message"_L1}).value_or(QString()));
    return std::nullopt;
}

EventStream<StreamEvent> LiveAPIClient::correct(CorrectRequest request)
{
    auto [stream, producer] = EventStream<StreamEvent>::make();
    QByteArray body;
    try {
        body = Json::serialize(request.toJson());
    } catch (...) {
        producer.fail(std::current_exception());
        return std::move(stream);
    }
    Request built = buildRequest(u"correct"_s, "POST", correctTimeout, body);
    built.request.setRawHeader("accept", "text/event-stream");

    auto source = std::make_shared<CancellationSource>();
    producer.onTermination([source] { source->cancel(); });
    // Runs on by itself; the stream's termination cancels it.
    readCorrection(m_session, std::move(built), m_clock, m_limits, producer, source);
    return std::move(stream);
}
