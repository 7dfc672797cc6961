// The correction stream of the live client: the request, the opening with its one
// retry, and the reading of server-sent events line by line as they arrive.
#include "core/client/LiveAPIClient.h"

#include "core/client/HostConnectionLimit.h"
#include "core/client/NetworkError.h"
#include "core/client/SSEParser.h"
#include "core/system/Completion.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr auto correctTimeout = 30s;
constexpr qsizetype lineRoom = 256;

struct ReplyDeleter
{
    void operator()(QNetworkReply *reply) const
    {
        reply->disconnect();
        if (!reply->isFinished())
            reply->abort();
        reply->deleteLater();
    }
};
using ReplyPtr = std::unique_ptr<QNetworkReply, ReplyDeleter>;

// An answer whose head said 2xx, with the host slot it holds.
struct OpenAnswer
{
    ReplyPtr reply;
    HostConnectionLimit::Slot slot;
};

bool isStatusError(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    return (code >= 201 && code <= 299) || error == QNetworkReply::ProtocolInvalidOperationError
        || (code >= 401 && code <= 499) || error == QNetworkReply::InsecureRedirectError
        || error == QNetworkReply::TooManyRedirectsError;
}

// Sends the request and waits for the head of the answer. A 2xx head opens the stream;
// any other status reads the error body whole and throws APIError::http (no user id: a
// refused token is not forgotten here).
QCoro::Task<OpenAnswer> openStream(QNetworkAccessManager *session, LiveAPIClient::Request request,
                                   CancellationToken cancel)
{
    auto acquiring = HostConnectionLimit::of(session).acquire(request.request.url(), cancel);
    HostConnectionLimit::Slot slot = co_await std::move(acquiring);
    OpenAnswer open{nullptr, std::move(slot)};
    open.reply.reset(session->sendCustomRequest(request.request, request.method, request.body));
    QNetworkReply *reply = open.reply.get();

    Completion<> head;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, [head]() mutable { head.resolve(); });
    QObject::connect(reply, &QNetworkReply::finished, [head]() mutable { head.resolve(); });
    bool cancelled = false;
    const auto registration = cancel.onCancel([reply, &cancelled] {
        cancelled = true;
        reply->abort();
    });
    co_await head.wait();
    if (cancelled)
        throw OperationCancelled();

    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
    auto failedInTransfer = [reply, status] {
        const auto error = reply->error();
        return error != QNetworkReply::NoError && !(status > 0 && isStatusError(error));
    };
    // A 2xx head opens the stream even when the transfer already broke off after it: the
    // events that did arrive are still read, then the stream fails.
    if (status >= 200 && status <= 299)
        co_return std::move(open);
    if (reply->isFinished() && failedInTransfer())
        std::rethrow_exception(
            LiveAPIClient::transportError(std::make_exception_ptr(NetworkError(reply->error(), reply->errorString()))));

    // Read the error body to its end.
    if (!reply->isFinished()) {
        Completion<> ended;
        QObject::connect(reply, &QNetworkReply::finished, [ended]() mutable { ended.resolve(); });
        co_await ended.wait();
        if (cancelled)
            throw OperationCancelled();
        if (failedInTransfer())
            throw NetworkError(reply->error(), reply->errorString());
    }
    throw LiveAPIClient::httpError(status, reply->isOpen() ? reply->readAll() : QByteArray(), std::nullopt);
}

// Feeds the bytes of an open answer to the parser one whole line at a time, as they
// arrive, and hands each event on.
class AnswerReader
{
public:
    AnswerReader(QNetworkReply *reply, EventStream<StreamEvent>::Producer producer)
        : m_reply(reply)
        , m_producer(std::move(producer))
    {
        m_line.reserve(lineRoom);
    }

    // Reads what has arrived; true once the answer is over (ended, failed or stopped).
    bool consume()
    {
        if (m_stopped)
            return true;
        while (m_reply->isOpen() && m_reply->bytesAvailable() > 0) {
            const QByteArray chunk = m_reply->read(m_reply->bytesAvailable());
            qsizetype start = 0;
            while (start < chunk.size()) {
                const qsizetype newline = chunk.indexOf('\n', start);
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

    QNetworkReply *m_reply;
    EventStream<StreamEvent>::Producer m_producer;
    SSEParser m_parser;
    QByteArray m_line;
    bool m_stopped = false;
};

// The background reading of one correction: open (with one retry), then read to the end.
// Holds the session, the request and the stream's producer, never the client.
QCoro::Task<void> readCorrection(QNetworkAccessManager *session, LiveAPIClient::Request request, Clock *clock,
                                 EventStream<StreamEvent>::Producer producer,
                                 std::shared_ptr<CancellationSource> source)
{
    const CancellationToken cancel = source->token();
    try {
        std::function<QCoro::Task<OpenAnswer>()> attempt = [session, request, cancel] {
            return openStream(session, request, cancel);
        };
        auto opening = RetryPolicy::once<OpenAnswer>(u"/correct"_s, RetryPolicy::delay, attempt, *clock, cancel);
        OpenAnswer open = co_await std::move(opening);
        QNetworkReply *reply = open.reply.get();

        AnswerReader reader(reply, producer);
        Completion<> over;
        bool cancelled = false;
        auto settle = [&reader, &cancelled, reply, over]() mutable {
            if (cancelled || reader.stopped()) {
                over.resolve();
                return;
            }
            if (reader.consume()) {
                over.resolve();
                return;
            }
            if (!reply->isFinished())
                return;
            if (reply->error() == QNetworkReply::NoError)
                reader.finish();
            else
                reader.fail(LiveAPIClient::transportError(
                    std::make_exception_ptr(NetworkError(reply->error(), reply->errorString()))));
            over.resolve();
        };
        QObject::connect(reply, &QNetworkReply::readyRead, settle);
        QObject::connect(reply, &QNetworkReply::finished, settle);
        const auto registration = cancel.onCancel([reply, &cancelled] {
            cancelled = true;
            reply->abort();
        });
        settle(); // what arrived with the head
        co_await over.wait();
        reply->disconnect();
    } catch (...) {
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
    readCorrection(m_session, std::move(built), m_clock, producer, source);
    return std::move(stream);
}
