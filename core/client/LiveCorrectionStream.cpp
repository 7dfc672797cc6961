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
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr auto correctTimeout = 30s;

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
// answer bounds, and hands each event on.
class AnswerReader
{
public:
    AnswerReader(EventStream<StreamEvent>::Producer producer, const LiveAPIClient::StreamLimits &limits)
        : m_producer(std::move(producer))
        , m_reader(limits.lineBytes, limits.eventBytes, limits.totalBytes)
    {
    }

    // Reads what has arrived; true once the answer is over (ended, failed or stopped).
    // Called from the reply's own signals, while it surely exists.
    bool consume(QNetworkReply *reply)
    {
        while (!m_stopped && reply->isOpen() && reply->bytesAvailable() > 0) {
            const QByteArray chunk = reply->read(reply->bytesAvailable());
            deliver(m_reader.feed(chunk));
            if (const std::optional<QString> failure = m_reader.failure())
                fail(std::make_exception_ptr(APIError::decoding(*failure)));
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
            if (m_stopped)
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
    const auto overtimeError = [&limits] {
        return std::make_exception_ptr(
            APIError::unreachable(u"No whole answer within %1 s."_s.arg(inSeconds(limits.whole))));
    };
    const CancellationToken cancel = run.token();
    // One bound for the head, over both attempts and the pause between them: a retry
    // never extends the wait the user sees.
    CancellationSource opening(cancel);
    bool late = false;
    QTimer headDeadline;
    headDeadline.setSingleShot(true);
    QObject::connect(&headDeadline, &QTimer::timeout, [&late, &opening] {
        late = true;
        opening.cancel();
    });
    headDeadline.start(limits.firstByte);
    try {
        std::function<QCoro::Task<OpenAnswer>()> attempt = [session, request, headCancel = opening.token()] {
            return openStream(session, request, headCancel);
        };
        auto opened = RetryPolicy::once<OpenAnswer>(u"/correct"_s, RetryPolicy::delay, attempt, *clock,
                                                    opening.token());
        OpenAnswer open = co_await std::move(opened);
        headDeadline.stop();
        const ReplyHandle &reply = open.reply;
        QNetworkReply *raw = reply.get();
        if (!raw)
            throw OperationCancelled();

        AnswerReader reader(producer, limits);
        Completion<> over;
        bool cancelled = false;
        auto settle = [&reader, &cancelled, &reply, over]() mutable {
            QNetworkReply *current = reply.get();
            if (!current || cancelled || reader.stopped()) {
                over.resolve();
                return;
            }
            if (reader.consume(current)) {
                over.resolve();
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
        QObject::connect(raw, &QNetworkReply::readyRead, settle);
        QObject::connect(raw, &QNetworkReply::finished, settle);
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
        if (overtime)
            producer.fail(overtimeError());
        else if (late && !cancel.isCancelled())
            producer.fail(std::make_exception_ptr(
                APIError::unreachable(u"No answer within %1 s."_s.arg(inSeconds(limits.firstByte)))));
        else
            producer.fail(std::current_exception());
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
