#include "core/client/LiveAPIClient.h"

#include "core/client/HostConnectionLimit.h"
#include "core/client/HttpSession.h"
#include "core/client/NetworkError.h"
#include "core/client/ReplyHandle.h"
#include "core/system/Completion.h"
#include "core/text/NativeLanguage.h"

#include <QCoreApplication>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

struct Hooks
{
    QMutex mutex;
    LiveAPIClient::TokenHook token;
    LiveAPIClient::InvalidTokenHook onInvalidToken;
};

Hooks &hooks()
{
    static Hooks instance;
    return instance;
}

// A body shorter than the length its head declared: the connection closed early, yet the
// network layer may call such a reply complete. A body that was decoded (compressed on
// the wire) has another length than the one declared, and is left to the decoder.
bool cutShort(QNetworkReply *reply, int status, qsizetype received)
{
    const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
    if (!declared.isValid() || status == 204 || status == 304 || (status >= 100 && status < 200))
        return false;
    const QByteArray encoding = reply->rawHeader("content-encoding").trimmed().toLower();
    if (!encoding.isEmpty() && encoding != "identity")
        return false;
    return received < declared.toLongLong();
}

} // namespace

LiveAPIClient::LiveAPIClient(QUrl baseURL, QString userID, QNetworkAccessManager *session, Clock &clock,
                             StreamLimits limits)
    : m_baseURL(std::move(baseURL))
    , m_userID(std::move(userID))
    , m_session(session)
    , m_clock(&clock)
    , m_limits(limits)
{
}

QNetworkAccessManager *LiveAPIClient::warmSession()
{
    // Parented to the application so that it goes away with it; the limit of four
    // requests per host lives with it (HostConnectionLimit).
    static QNetworkAccessManager *session = [] {
        auto *manager = new HttpSession(QCoreApplication::instance());
        manager->setCache(nullptr);
        return manager;
    }();
    return session;
}

LiveAPIClient::TokenHook LiveAPIClient::token()
{
    QMutexLocker lock(&hooks().mutex);
    return hooks().token;
}

void LiveAPIClient::setToken(TokenHook hook)
{
    QMutexLocker lock(&hooks().mutex);
    hooks().token = std::move(hook);
}

LiveAPIClient::InvalidTokenHook LiveAPIClient::onInvalidToken()
{
    QMutexLocker lock(&hooks().mutex);
    return hooks().onInvalidToken;
}

void LiveAPIClient::setOnInvalidToken(InvalidTokenHook hook)
{
    QMutexLocker lock(&hooks().mutex);
    hooks().onInvalidToken = std::move(hook);
}

LiveAPIClient::Request LiveAPIClient::buildRequest(const QString &path, const QByteArray &method,
                                                   std::chrono::milliseconds timeout,
                                                   std::optional<QByteArray> jsonBody) const
{
    // 1. Address: the base path, then each component of `path`, percent-encoded; then
    //    "native_lang" after the base address's own query.
    QUrl url = HttpRequest::appendingPath(m_baseURL, path);
    const QString nativeLang = "native_lang="_L1
        + QString::fromLatin1(QUrl::toPercentEncoding(NativeLanguage::current().code()));
    const QString query = url.query(QUrl::FullyEncoded);
    url.setQuery(query.isEmpty() ? nativeLang : query + u'&' + nativeLang, QUrl::TolerantMode);

    // 2. Timeout (no progress for that long), no cached answers, redirects within the
    //    origin only; 3. method.
    Request built = HttpRequest::make(url, method, timeout);

    // 4. Identity: the token where it may go, else the user id; never both.
    std::optional<QString> bearer;
    if (HttpRequest::mayCarryToken(url)) {
        if (const TokenHook hook = token())
            bearer = hook(m_userID);
    }
    if (bearer)
        built.request.setRawHeader("authorization", "Bearer " + bearer->toUtf8());
    else
        built.request.setRawHeader("x-user-id", m_userID.toUtf8());

    // 5. Body.
    if (jsonBody)
        built.setJsonBody(*jsonBody);
    return built;
}

QNetworkReply *LiveAPIClient::start(QNetworkAccessManager *session, const Request &request)
{
    // GET goes through get(), which every scheme knows (a non-HTTP address then gives
    // a reply without a status rather than an unknown-protocol failure).
    if (request.method == "GET" && request.body.isEmpty())
        return session->get(request.request);
    return session->sendCustomRequest(request.request, request.method, request.body);
}

QCoro::Task<LiveAPIClient::Loaded> LiveAPIClient::load(QNetworkAccessManager *session, Request request,
                                                       CancellationToken cancel)
{
    auto acquiring = HostConnectionLimit::of(session).acquire(request.request.url(), cancel);
    HostConnectionLimit::Slot slot = co_await std::move(acquiring);

    Loaded loaded;
    // The status is taken before the first byte of the body is: a reply that is not HTTP
    // (a file) claims 200 once it has been read.
    std::optional<QVariant> statusBeforeBody;
    bool tooLarge = false;
    bool cancelled = false;
    bool late = false;
    Completion<> over;
    ReplyHandle reply(start(session, request));
    QNetworkReply *raw = reply.get();

    // The reply is read in its own signals, while it surely exists; after the wait below
    // it may be gone (the session deletes its replies when it goes).
    auto take = [&reply, &loaded, &tooLarge, &statusBeforeBody] {
        QNetworkReply *current = reply.get();
        if (!statusBeforeBody && current && current->bytesAvailable() > 0)
            statusBeforeBody = current->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!tooLarge && !reply.readInto(loaded.body, maxReplyBytes))
            tooLarge = true;
    };
    QObject::connect(raw, &QNetworkReply::metaDataChanged, take);
    QObject::connect(raw, &QNetworkReply::readyRead, take);
    QObject::connect(raw, &QNetworkReply::finished, [take, over]() mutable {
        take();
        over.resolve();
    });
    QObject::connect(raw, &QObject::destroyed, [over]() mutable { over.resolve(); });
    // Aborting finishes the reply, which wakes the wait below.
    const auto registration = cancel.onCancel([&reply, &cancelled] {
        cancelled = true;
        if (QNetworkReply *current = reply.get())
            current->abort();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [&reply, &late] {
        late = true;
        if (QNetworkReply *current = reply.get())
            current->abort();
    });
    deadline.start(request.deadline);
    co_await over.wait();
    deadline.stop();

    QNetworkReply *current = reply.get();
    if (cancelled || !current)
        throw OperationCancelled();
    if (late)
        throw NetworkError(QNetworkReply::TimeoutError,
                           u"No whole answer within %1 s."_s.arg(double(request.deadline.count()) / 1000.0));
    if (tooLarge)
        throw APIError::decoding(u"The answer is larger than %1 MiB."_s.arg(maxReplyBytes >> 20));
    const QVariant statusAttribute =
        statusBeforeBody.value_or(current->attribute(QNetworkRequest::HttpStatusCodeAttribute));
    loaded.status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
    const QNetworkReply::NetworkError error = current->error();
    if (error == QNetworkReply::NoError || (loaded.status > 0 && NetworkError::comesFromStatus(error))) {
        if (cutShort(current, loaded.status, loaded.body.size()))
            throw NetworkError(QNetworkReply::RemoteHostClosedError,
                               u"The connection closed before the whole answer arrived."_s);
        co_return loaded;
    }
    throw NetworkError(error, current->errorString());
}

QCoro::Task<QByteArray> LiveAPIClient::fetch(Request request, CancellationToken cancel)
{
    Loaded loaded;
    auto loading = load(m_session, std::move(request), cancel);
    try {
        loaded = co_await std::move(loading);
    } catch (...) {
        std::rethrow_exception(transportError(std::current_exception()));
    }
    if (loaded.status >= 200 && loaded.status <= 299)
        co_return loaded.body;
    throw httpError(loaded.status, loaded.body, m_userID);
}

APIError LiveAPIClient::httpError(int status, const QByteArray &body, const std::optional<QString> &userID)
{
    QJsonObject object;
    try {
        object = Json::parseObject(body);
    } catch (const DecodingError &) {
        // not a JSON object: no code, no message
    }
    const QString code = Json::string(object, {"error"_L1}).value_or("http_"_L1 + QString::number(status));
    if (status == 401 && code == "invalid_token"_L1 && userID) {
        if (const InvalidTokenHook hook = onInvalidToken())
            hook(*userID);
    }
    return APIError::http(status, code, Json::string(object, {"message"_L1}).value_or(QString()));
}

std::exception_ptr LiveAPIClient::transportError(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const APIError &) {
        return error;
    } catch (const OperationCancelled &) {
        return error;
    } catch (const NetworkError &networkError) {
        return std::make_exception_ptr(APIError::unreachable(networkError.description()));
    } catch (const std::exception &other) {
        return std::make_exception_ptr(APIError::unreachable(QString::fromUtf8(other.what())));
    } catch (...) {
        return std::make_exception_ptr(APIError::unreachable(u"unknown failure"_s));
    }
}
