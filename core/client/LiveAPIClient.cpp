#include "core/client/LiveAPIClient.h"

#include "core/client/HostConnectionLimit.h"
#include "core/client/NetworkError.h"
#include "core/system/Completion.h"
#include "core/text/NativeLanguage.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>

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

// A bearer token may travel only where nobody else can read it: over TLS, or to this
// machine.
bool mayCarryToken(const QUrl &url)
{
    if (url.scheme().compare("https"_L1, Qt::CaseInsensitive) == 0)
        return true;
    const QString host = url.host();
    if (host.compare("localhost"_L1, Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Errors that Qt raises because of the HTTP status of a reply that did arrive, as opposed
// to failures of the transfer itself.
bool isStatusError(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    return (code >= 201 && code <= 299) || error == QNetworkReply::ProtocolInvalidOperationError
        || (code >= 401 && code <= 499)
        // a redirect that is not followed (to another origin) is an answer too
        || error == QNetworkReply::InsecureRedirectError || error == QNetworkReply::TooManyRedirectsError;
}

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

} // namespace

LiveAPIClient::LiveAPIClient(QUrl baseURL, QString userID, QNetworkAccessManager *session, Clock &clock)
    : m_baseURL(std::move(baseURL))
    , m_userID(std::move(userID))
    , m_session(session)
    , m_clock(&clock)
{
}

QNetworkAccessManager *LiveAPIClient::warmSession()
{
    // Parented to the application so that it goes away with it; the limit of four
    // requests per host lives with it (HostConnectionLimit).
    static QNetworkAccessManager *session = [] {
        auto *manager = new QNetworkAccessManager(QCoreApplication::instance());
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
    QUrl url = m_baseURL;
    QString encodedPath = url.path(QUrl::FullyEncoded);
    for (const QString &component : path.split(u'/', Qt::SkipEmptyParts)) {
        if (!encodedPath.endsWith(u'/'))
            encodedPath += u'/';
        encodedPath += QString::fromLatin1(QUrl::toPercentEncoding(component));
    }
    url.setPath(encodedPath, QUrl::TolerantMode);
    const QString nativeLang = "native_lang="_L1
        + QString::fromLatin1(QUrl::toPercentEncoding(NativeLanguage::current().code()));
    const QString query = url.query(QUrl::FullyEncoded);
    url.setQuery(query.isEmpty() ? nativeLang : query + u'&' + nativeLang, QUrl::TolerantMode);

    // 2. Timeout (no progress for that long) and no cached answers.
    Request built;
    built.request.setUrl(url);
    built.request.setTransferTimeout(int(timeout.count()));
    built.request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    built.request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // A redirect must not carry the identity header to another origin.
    built.request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);

    // 3. Method.
    built.method = method;

    // 4. Identity: the token where it may go, else the user id; never both.
    std::optional<QString> bearer;
    if (mayCarryToken(url)) {
        if (const TokenHook hook = token())
            bearer = hook(m_userID);
    }
    if (bearer)
        built.request.setRawHeader("authorization", "Bearer " + bearer->toUtf8());
    else
        built.request.setRawHeader("x-user-id", m_userID.toUtf8());

    // 5. Body.
    if (jsonBody) {
        built.body = *jsonBody;
        built.request.setRawHeader("content-type", "application/json");
    }
    return built;
}

QCoro::Task<LiveAPIClient::Loaded> LiveAPIClient::load(QNetworkAccessManager *session, Request request,
                                                       CancellationToken cancel)
{
    auto acquiring = HostConnectionLimit::of(session).acquire(request.request.url(), cancel);
    HostConnectionLimit::Slot slot = co_await std::move(acquiring);

    // GET goes through get(), which every scheme knows (a non-HTTP address then gives
    // a reply without a status rather than an unknown-protocol failure).
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(
        request.method == "GET" && request.body.isEmpty()
            ? session->get(request.request)
            : session->sendCustomRequest(request.request, request.method, request.body));
    Completion<> finished;
    QObject::connect(reply.get(), &QNetworkReply::finished, [finished]() mutable { finished.resolve(); });
    bool cancelled = false;
    QNetworkReply *raw = reply.get();
    // Aborting finishes the reply, which wakes the wait below.
    const auto registration = cancel.onCancel([raw, &cancelled] {
        cancelled = true;
        raw->abort();
    });
    co_await finished.wait();
    if (cancelled)
        throw OperationCancelled();

    const QVariant statusAttribute = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
    const QNetworkReply::NetworkError error = raw->error();
    Loaded loaded;
    loaded.status = status;
    loaded.body = raw->isOpen() ? raw->readAll() : QByteArray();
    if (error == QNetworkReply::NoError || (status > 0 && isStatusError(error)))
        co_return loaded;
    throw NetworkError(error, raw->errorString());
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
