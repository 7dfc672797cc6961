// The request-and-reply operations of the live client (the correction stream is in
// LiveCorrectionStream.cpp).
#include "core/client/LiveAPIClient.h"

#include "core/client/NetworkError.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Handed to buildRequest, while healthDeadline goes into the request's separate deadline field;
// the probe is the one operation here that sets both.
constexpr auto healthTimeout = 2500ms;
// A probe that takes longer than this says the service can't serve anyone well.
constexpr auto healthDeadline = 5s;
constexpr auto recordTimeout = 10s;
// Three times recordTimeout, so a translation gets longer to answer than the operations that read
// or write a record.
constexpr auto translateTimeout = 30s;

// {"items": [...]}, each item decoded strictly.
template<typename Item>
QList<Item> decodeItems(const QByteArray &bytes)
{
    // The reply's top level must be an object holding the array; a bare array at the top is not
    // the shape read here.
    const QJsonArray array = Json::requireArray(Json::parseObject(bytes), "items"_L1);
    QList<Item> items;
    items.reserve(array.size());
    for (const QJsonValue &element : array) {
        // One element that is not an object fails the whole decode, so a caller gets the complete
        // list or an error, never a shortened list. An empty array gives an empty list.
        if (!element.isObject())
            throw DecodingError(u"Expected an object in \"items\"."_s);
        items.append(Item::fromJson(element.toObject()));
    }
    return items;
}

} // namespace

QCoro::Task<bool> LiveAPIClient::health(CancellationToken cancel)
{
    // The deadline is set on the request before it is moved into send; after the move the local
    // request must not be used.
    Request request = buildRequest(u"health"_s, "GET", healthTimeout);
    request.deadline = healthDeadline;
    auto sending = send<bool>(std::move(request), false,
                              [](const QByteArray &bytes) {
                                  return Json::requireBool(Json::parseObject(bytes), "ok"_L1);
                              },
                              cancel);
    // Every error that comes out of the awaited send becomes false, a cancellation or an
    // undecodable reply included. A caller therefore can't tell "the service said no" from "no
    // answer came".
    try {
        co_return co_await std::move(sending);
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<QList<DrillItem>> LiveAPIClient::drill(CancellationToken cancel)
{
    // The task gets a name before it is awaited, as in RetryPolicy::once, because of the g++ 12
    // trouble with temporaries in an awaited expression that throws. Keep this form in each
    // operation.
    auto sending = send<QList<DrillItem>>(buildRequest(u"drill"_s, "GET", recordTimeout), true,
                                              &decodeItems<DrillItem>, cancel);
    co_return co_await std::move(sending);
}

// The id travels in the path and the text in the JSON body: drillID 42 posts to "drill/42/answer".
// The answer is taken by value, so the coroutine's frame holds its own copy while it is suspended.
QCoro::Task<DrillAnswerResult> LiveAPIClient::answer(qint64 drillID, QString answer, CancellationToken cancel)
{
    const QByteArray body = Json::serialize(QJsonObject{{u"answer"_s, answer}});
    auto sending = send<DrillAnswerResult>(
        buildRequest(u"drill/%1/answer"_s.arg(drillID), "POST", recordTimeout, body), true,
        &decodeObject<DrillAnswerResult>, cancel);
    co_return co_await std::move(sending);
}

QCoro::Task<QList<RemoteMistake>> LiveAPIClient::mistakes(CancellationToken cancel)
{
    auto sending = send<QList<RemoteMistake>>(buildRequest(u"mistakes"_s, "GET", recordTimeout), true,
                                                  &decodeItems<RemoteMistake>, cancel);
    co_return co_await std::move(sending);
}

QCoro::Task<RemoteUser> LiveAPIClient::me(CancellationToken cancel)
{
    auto sending = send<RemoteUser>(buildRequest(u"me"_s, "GET", recordTimeout), true,
                                        &decodeObject<RemoteUser>, cancel);
    co_return co_await std::move(sending);
}

QCoro::Task<RemoteProfile> LiveAPIClient::profile(CancellationToken cancel)
{
    auto sending = send<RemoteProfile>(buildRequest(u"profile"_s, "GET", recordTimeout), true,
                                           &decodeObject<RemoteProfile>, cancel);
    co_return co_await std::move(sending);
}

QCoro::Task<TranslateResult> LiveAPIClient::translate(TranslateRequest request, CancellationToken cancel)
{
    const QByteArray body = Json::serialize(request.toJson());
    // Unlike the other decoders, this one uses parseValue, so the top level need not be an object
    // at this step; TranslateResult::fromJson receives whatever JSON value came.
    auto sending = send<TranslateResult>(
        buildRequest(u"translate"_s, "POST", translateTimeout, body), true,
        [](const QByteArray &bytes) { return TranslateResult::fromJson(Json::parseValue(bytes)); }, cancel);
    co_return co_await std::move(sending);
}

QCoro::Task<void> LiveAPIClient::feedback(FeedbackRequest request, CancellationToken cancel)
{
    const QByteArray body = Json::serialize(request.toJson());
    // Passing true makes a failed transfer go through transportError before the caller sees it.
    auto sending = sendOnce(buildRequest(u"feedback"_s, "POST", recordTimeout, body), true, cancel);
    co_await std::move(sending);
}

QCoro::Task<void> LiveAPIClient::deleteMe(CancellationToken cancel)
{
    // Passing false lets a failed transfer reach the caller as load threw it, so code that handles
    // errors of this call must expect the platform's own error type.
    auto sending = sendOnce(buildRequest(u"me"_s, "DELETE", recordTimeout), false, cancel);
    co_await std::move(sending);
}

// One attempt, reply body ignored, no user id for the error (a refused token is kept).
QCoro::Task<void> LiveAPIClient::sendOnce(Request request, bool mapTransport, CancellationToken cancel)
{
    // Declared outside the try so that the status check can come after it; an httpError thrown
    // inside would be caught and passed to transportError as well.
    Loaded loaded;
    auto loading = load(m_session, std::move(request), cancel);
    try {
        loaded = co_await std::move(loading);
    } catch (...) {
        if (mapTransport)
            std::rethrow_exception(transportError(std::current_exception()));
        throw;
    }
    // Both ends count as success: 200 and 299 return normally, while 199 and 304 throw.
    if (loaded.status < 200 || loaded.status > 299)
        throw httpError(loaded.status, loaded.body, std::nullopt);
}
