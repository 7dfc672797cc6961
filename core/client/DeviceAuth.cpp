/*
 * Obtains a device token over HTTP and files it in the token store under a user id. ensure()
 * drives the sequence: it looks in the store first, and goes on only when the store is sure that
 * no token exists. A new account then takes one request and a store; a legacy account takes a
 * request to the tailnet server, a check against the public service, and only then a store. Any
 * early exit comes before the store is written, so a failed attempt leaves it unchanged.
 */
#include "core/client/DeviceAuth.h"

#include "core/client/HttpRequest.h"
#include "core/client/LiveAPIClient.h"
#include "core/client/RetryPolicy.h"
#include "core/models/Json.h"
#include "core/models/RemoteUser.h"

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(fexloAuthLog, "ai.tessolt.fexlo.auth")

namespace {

// Given to each request separately, so a legacy link, which makes two in a row, can wait for both.
constexpr auto kTimeout = std::chrono::seconds(10);

} // namespace

DeviceAuth::Issued DeviceAuth::Issued::fromJson(const QJsonObject &json)
{
    Issued issued;
    issued.token = Json::requireString(json, "token"_L1);
    issued.userID = Json::requireString(json, "user_id"_L1);
    // An absent field stays empty instead of becoming false; ensure() treats both as a refusal
    // when linking.
    if (Json::has(json, "linked"_L1))
        issued.linked = Json::requireBool(json, "linked"_L1);
    return issued;
}

// Parameters are taken by value so that they live in the coroutine frame across each suspension.
// `session` is a plain pointer, so its owner must keep it alive until the task ends.
QCoro::Task<DeviceAuth::Issued> DeviceAuth::requestToken(QUrl base, std::optional<QString> userID, QString name,
                                                         QNetworkAccessManager *session, CancellationToken cancel)
{
    HttpRequest request = HttpRequest::make(HttpRequest::appendingPath(base, u"auth/device"_s), "POST", kTimeout);
    // Sent only when linking an existing user; a request for a new account carries just the name.
    if (userID)
        request.request.setRawHeader("x-user-id", userID->toUtf8());
    request.setJsonBody(Json::serialize(QJsonObject{{u"name"_s, name}}));

    const LiveAPIClient::Loaded loaded = co_await LiveAPIClient::load(session, request, cancel);
    if (loaded.status < 200 || loaded.status > 299)
        throw LiveAPIClient::httpError(loaded.status, loaded.body, std::nullopt);
    co_return Issued::fromJson(Json::parseObject(loaded.body));
}

QCoro::Task<bool> DeviceAuth::verifyToken(QString token, QString userID, QUrl publicBase,
                                          QNetworkAccessManager *session, CancellationToken cancel)
{
    // Only an encrypted connection may carry the token, to this machine as anywhere else.
    if (publicBase.scheme() != "https"_L1)
        co_return false;
    HttpRequest request = HttpRequest::make(HttpRequest::appendingPath(publicBase, u"me"_s), "GET", kTimeout);
    request.request.setRawHeader("authorization", "Bearer " + token.toUtf8());

    const LiveAPIClient::Loaded loaded = co_await LiveAPIClient::load(session, request, cancel);
    // Stricter than requestToken(): even another 2xx status such as 204 counts as not known, and
    // an error status gives false instead of an exception.
    if (loaded.status != 200)
        co_return false;
    try {
        const RemoteUser user = RemoteUser::fromJson(Json::parseObject(loaded.body));
        // A reply without a user id counts as no match; the optional is tested before it is read.
        co_return user.userID && *user.userID == userID;
    } catch (const DecodingError &) {
        co_return false;
    }
}

QCoro::Task<std::optional<QString>> DeviceAuth::ensure(QUrl publicBase, QUrl tailnet, QString userID, bool legacy,
                                                       QString name, std::shared_ptr<DeviceTokenStore> store,
                                                       QNetworkAccessManager *session, CancellationToken cancel)
{
    QCoro::Task<DeviceTokenStore::Lookup> reading = store->lookup(userID);
    const DeviceTokenStore::Lookup existing = co_await std::move(reading);
    if (existing.token)
        co_return std::nullopt;
    // Must come before any request: here the missing token only means that the store could not
    // answer, not that there is none.
    if (!existing.known) {
        qCCritical(fexloAuthLog, "device token lookup failed; keeping the current account");
        co_return std::nullopt;
    }

    if (legacy) {
        Issued issued;
        try {
            issued = co_await requestToken(tailnet, userID, name, session, cancel);
        } catch (...) {
            qCCritical(fexloAuthLog, "tailnet link failed: %s; staying on the tailnet",
                       qUtf8Printable(RetryPolicy::kind(std::current_exception())));
            co_return std::nullopt;
        }
        // Both conditions must hold. For user "u1", a reply with "user_id" "u1" but no "linked" is
        // refused, because only an explicit true counts.
        if (issued.userID != userID || !issued.linked.value_or(false)) {
            qCCritical(fexloAuthLog, "tailnet link refused: the reply was for another account");
            co_return std::nullopt;
        }
        bool known = false;
        try {
            // The token was issued through the tailnet address but must work at the public one, so
            // it is tried there before it is stored. A false answer and an exception both end
            // without storing it.
            known = co_await verifyToken(issued.token, userID, publicBase, session, cancel);
        } catch (...) {
            qCCritical(fexloAuthLog, "tailnet link failed: %s; staying on the tailnet",
                       qUtf8Printable(RetryPolicy::kind(std::current_exception())));
            co_return std::nullopt;
        }
        if (!known) {
            qCCritical(fexloAuthLog, "tailnet link refused: the public API doesn't know this token as this account");
            co_return std::nullopt;
        }
        QCoro::Task<bool> storing = store->set(issued.token, userID);
        co_await std::move(storing);
        qCInfo(fexloAuthLog, "linked existing user over the tailnet");
        co_return userID;
    }

    Issued issued;
    try {
        issued = co_await requestToken(publicBase, std::nullopt, name, session, cancel);
    } catch (...) {
        qCCritical(fexloAuthLog, "device token failed: %s", qUtf8Printable(RetryPolicy::kind(std::current_exception())));
        co_return std::nullopt;
    }
    // Filed under the id from the reply, not under the `userID` argument, which can differ. The
    // caller learns the new id only from the return value.
    QCoro::Task<bool> storing = store->set(issued.token, issued.userID);
    co_await std::move(storing);
    qCInfo(fexloAuthLog, "new device account issued");
    co_return issued.userID;
}
