// The correction stream of the live client: the request, the opening with its one
// retry, and the reading of server-sent events line by line as they arrive.
#include "core/client/LiveAPIClient.h"

#include "core/client/HostConnectionLimit.h"
#include "core/client/NetworkError.h"
#include "core/client/ReplyHandle.h"
#include "core/client/SSEParser.h"
#include "core/system/Completion.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr auto correctTimeout = 30s;
constexpr qsizetype lineRoom = 256;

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

// Sends the request and waits for the head of the answer, for at most `firstByte`
// (longer counts as APIError::unreachable, like a timeout). A 2xx head opens the stream;
// any other status reads the error body whole (within LiveAPIClient::maxReplyBytes) and
// throws APIError::http (no user id: a refused token is not forgotten here).
QCoro::Task<OpenAnswer> openStream(QNetworkAccessManager *session, LiveAPIClient::Request request,
                                   std::chrono::milliseconds firstByte, CancellationToken cancel)
{
    auto acquiring = HostConnectionLimit::of(session).acquire(request.request.url(), cancel);
    HostConnectionLimit::Slot slot = co_await std::move(acquiring);

    bool cancelled = false;
    bool late = false;
    Completion<> head;
    QTimer headDeadline;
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
    headDeadline.setSingleShot(true);
    QObject::connect(&headDeadline, &QTimer::timeout, [&late, stop] {
        late = true;
        stop();
    });
    headDeadline.start(firstByte);
    co_await head.wait();
    headDeadline.stop();

    // Only now, after the wait, is it known whether the reply still exists.
    QNetworkReply *current = reply.get();
    if (cancelled || !current)
        throw OperationCancelled();
    if (late)
        throw APIError::unreachable(u"No answer within %1 s."_s.arg(inSeconds(firstByte)));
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

// Feeds the bytes of an open answer to the parser one whole line at a time, as they
// arrive, and hands each event on.
class AnswerReader
{
public:
    AnswerReader(EventStream<StreamEvent>::Producer producer, qsizetype maxLineBytes)
        : m_producer(std::move(producer))
        , m_maxLineBytes(maxLineBytes)
    {
        m_line.reserve(lineRoom);
    }

    // Reads what has arrived; true once the answer is over (ended, failed or stopped).
    // Called from the reply's own signals, while it surely exists.
    bool consume(QNetworkReply *reply)
    {
        if (m_stopped)
            return true;
        while (reply->isOpen() && reply->bytesAvailable() > 0) {
            const QByteArray chunk = reply->read(reply->bytesAvailable());
            qsizetype start = 0;
            while (start < chunk.size()) {
                const qsizetype newline = chunk.indexOf('\n', start);
                const qsizetype end = newline < 0 ? chunk.size() : newline;
                if (m_line.size() + (end - start) > m_maxLineBytes) {
                    fail(std::make_exception_ptr(
                        APIError::decoding(u"An event line is longer than %1 bytes."_s.arg(m_maxLineBytes))));
                    return true;
                }
                if (newline < 0) {
                    m_line.append(QByteArrayView(chunk).sliced(start));
                    break;
                }
                const QByteArrayView piece = QByteArrayView(chunk).sliced(start, newline + 1 - start);
                start = newline + 1;
                if (m_line.isEmpty()) {
                    deliver(m_parser.feed(piece));
                } else {
                    m_line.append(piece);
                    deliver(m_parser.feed(m_line));
                    m_line.truncate(0);
                }
                if (m_stopped)
                    return true;
            }
        }
        return m_stopped;
    }

    // The answer's bytes ended normally: the unfinished line and the pending event count.
    void finish()
    {
        if (!m_line.isEmpty())
            deliver(m_parser.feed(m_line));
        if (!m_stopped)
            deliver(m_parser.finish());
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
    qsizetype m_maxLineBytes;
    SSEParser m_parser;
    QByteArray m_line;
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
    try {
        std::function<QCoro::Task<OpenAnswer>()> attempt = [session, request, firstByte = limits.firstByte,
                                                            cancel] {
            return openStream(session, request, firstByte, cancel);
        };
        auto opening = RetryPolicy::once<OpenAnswer>(u"/correct"_s, RetryPolicy::delay, attempt, *clock, cancel);
        OpenAnswer open = co_await std::move(opening);
        const ReplyHandle &reply = open.reply;
        QNetworkReply *raw = reply.get();
        if (!raw)
            throw OperationCancelled();

        AnswerReader reader(producer, limits.lineBytes);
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
