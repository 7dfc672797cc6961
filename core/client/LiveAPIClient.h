#pragma once

#include "core/FexloCoreExport.h"
#include "core/client/FexloAPI.h"
#include "core/client/HttpRequest.h"
#include "core/client/RetryPolicy.h"
#include "core/models/APIError.h"
#include "core/models/StreamEvent.h"
#include "core/models/DrillRecords.h"
#include "core/models/FeedbackRequest.h"
#include "core/models/Json.h"
#include "core/models/RemoteMistake.h"
#include "core/models/RemoteProfile.h"
#include "core/models/RemoteUser.h"
#include "core/models/TranslateRequest.h"
#include "core/models/TranslateResult.h"
#include "core/system/Cancellation.h"
#include "core/system/Clock.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// Bounds of one correction stream, whatever the server does: until an attempt's answer
// head arrives (each attempt of the opening has the bound of its own, so a silent first
// attempt is tried again; ends it as APIError::unreachable), the whole run (ends it as
// APIError::unreachable before the head, as APIError::tooSlow after it: a service that
// is answering is in reach), one line of the answer, what one event gathers, and the
// bytes of the whole answer (a longer line, event or answer ends it as
// APIError::decoding at once). The request's own timeout only bounds a silence, and
// restarts at every byte. The whole answer's bound is that of any whole reply
// (LiveAPIClient::maxReplyBytes): a real answer is a few times the checked text, a long
// text's well under a megabyte, while what the program keeps of an answer (its text as
// it streams, the result) stays within about ten times that bound.
struct CorrectionStreamLimits
{
    std::chrono::milliseconds firstByte = std::chrono::seconds(30);
    std::chrono::milliseconds whole = std::chrono::seconds(120);
    qsizetype lineBytes = qsizetype(64) << 20;
    qsizetype eventBytes = qsizetype(64) << 20;
    qsizetype totalBytes = qsizetype(16) << 20;
};

class FEXLOCORE_EXPORT LiveAPIClient final : public FexloAPI
{
public:
    // The bearer token to send for a user id, or nothing. Called while a request is built,
    // so it answers at once from what is already known: it never waits for a keyring.
    using TokenHook = std::function<std::optional<QString>(const QString &userID)>;
    // Told that the service refused the token sent for a user id.
    using InvalidTokenHook = std::function<void(const QString &userID)>;

    using Request = HttpRequest;

    // The most bytes a whole (not streamed) answer may have; a longer one fails with
    // APIError::decoding. Far above any real answer.
    static constexpr qsizetype maxReplyBytes = qsizetype(16) << 20;

    using StreamLimits = CorrectionStreamLimits;

    // Reads the reply bytes as the wanted type; throws DecodingError.
    template<typename T>
    using Decoder = std::function<T(const QByteArray &)>;

    // `session` is normally warmSession(); `clock` times the pause before a retry.
    LiveAPIClient(QUrl baseURL, QString userID, QNetworkAccessManager *session, Clock &clock = Clock::system(),
                  StreamLimits limits = {});

    QUrl baseURL() const { return m_baseURL; }
    QString userID() const { return m_userID; }
    QNetworkAccessManager *session() const { return m_session; }
    StreamLimits streamLimits() const { return m_limits; }

    // The one session every client shares: made on first use (on the main thread), the
    // client's own HTTP/1.1 transport (HttpSession), no cache, at most four requests per
    // host at once. Connections stay warm between clients.
    static QNetworkAccessManager *warmSession();

    // Process-wide hooks, set by the application at start-up. Safe to read and call from
    // any thread. The defaults give no token and ignore refusals.
    static TokenHook token();
    static void setToken(TokenHook hook);
    static InvalidTokenHook onInvalidToken();
    static void setOnInvalidToken(InvalidTokenHook hook);

    // ---- service operations ----
    // False on any failure; never throws.
    QCoro::Task<bool> health(CancellationToken cancel = {}) override;
    // Sends at once; the events arrive as the answer does. Dropping or cancelling the
    // stream aborts the transfer.
    EventStream<StreamEvent> correct(CorrectRequest request) override;
    QCoro::Task<QList<DrillItem>> drill(CancellationToken cancel = {}) override;
    QCoro::Task<DrillAnswerResult> answer(qint64 drillID, QString answer, CancellationToken cancel = {}) override;
    QCoro::Task<QList<RemoteMistake>> mistakes(CancellationToken cancel = {}) override;
    QCoro::Task<RemoteProfile> profile(CancellationToken cancel = {}) override;
    QCoro::Task<void> feedback(FeedbackRequest request, CancellationToken cancel = {}) override;
    QCoro::Task<TranslateResult> translate(TranslateRequest request, CancellationToken cancel = {}) override;
    QCoro::Task<RemoteUser> me(CancellationToken cancel = {});
    // Passes loading failures on as NetworkError, unmapped.
    QCoro::Task<void> deleteMe(CancellationToken cancel = {});

    // One server-sent event of the correction answer as a StreamEvent; nothing for names
    // it does not know. Throws APIError::stream for "error" and APIError::decoding for a
    // "result" that does not decode.
    static std::optional<StreamEvent> streamEvent(const QString &name, const QString &data);

    // ---- the common request path, shared by every operation of the live service ----

    // Builds a request for `path` (components separated by "/", appended to the base
    // address) with the query item "native_lang", the identity header and, when given,
    // a JSON body. The bearer token goes only to https addresses and loopback hosts;
    // elsewhere the request carries "x-user-id".
    Request buildRequest(const QString &path, const QByteArray &method, std::chrono::milliseconds timeout,
                         std::optional<QByteArray> jsonBody = std::nullopt) const;

    // Fetches the request (once more after RetryPolicy::delay on a passing failure when
    // `retry`) and decodes the reply; a reply that does not decode is APIError::decoding.
    template<typename T>
    QCoro::Task<T> send(Request request, bool retry, Decoder<T> decode, CancellationToken cancel = {})
    {
        QString label = request.request.url().path();
        if (request.request.url().isEmpty())
            label = QStringLiteral("?");
        // Tasks are named before they are awaited: g++ 12 mishandles the temporaries of an
        // awaited expression that throws.
        std::function<QCoro::Task<QByteArray>()> attempt = [this, request, cancel] { return fetch(request, cancel); };
        auto loading = retry ? RetryPolicy::once<QByteArray>(label, RetryPolicy::delay, attempt, *m_clock, cancel)
                             : attempt();
        const QByteArray bytes = co_await std::move(loading);
        co_return decodeReply(bytes, decode);
    }

    // Loads the request whole and returns the body of a 2xx reply; otherwise throws
    // httpError() (with this client's user id) or transportError().
    QCoro::Task<QByteArray> fetch(Request request, CancellationToken cancel = {});

    // An APIError::http from a status and an error body ({"error": code, "message": text}).
    // A 401 "invalid_token" tells onInvalidToken when a user id is given.
    static APIError httpError(int status, const QByteArray &body, const std::optional<QString> &userID);
    // An APIError or OperationCancelled unchanged; any other failure becomes
    // APIError::unreachable with its description.
    static std::exception_ptr transportError(const std::exception_ptr &error);

    // One whole reply: its HTTP status (0 when the reply is not HTTP) and its body.
    struct Loaded
    {
        int status = 0;
        QByteArray body;
    };
    // Loads a request once through `session`, holding one of the host's slots meanwhile.
    // Throws NetworkError for a loading failure (a body shorter than its declared length
    // included), APIError::decoding for a body over maxReplyBytes, OperationCancelled when
    // `cancel` fires (the transfer is aborted at once) or the session goes away.
    static QCoro::Task<Loaded> load(QNetworkAccessManager *session, Request request, CancellationToken cancel);

    // Decodes a JSON object reply with `T::fromJson`.
    template<typename T>
    static T decodeObject(const QByteArray &bytes)
    {
        return T::fromJson(Json::parseObject(bytes));
    }

    // Sends the request through `session`; the caller owns the reply.
    static QNetworkReply *start(QNetworkAccessManager *session, const Request &request);

private:
    template<typename T>
    static T decodeReply(const QByteArray &bytes, const Decoder<T> &decode)
    {
        try {
            return decode(bytes);
        } catch (const DecodingError &error) {
            throw APIError::decoding(error.message());
        }
    }
    QCoro::Task<void> sendOnce(Request request, bool mapTransport, CancellationToken cancel);

    QUrl m_baseURL;
    QString m_userID;
    QNetworkAccessManager *m_session;
    Clock *m_clock;
    StreamLimits m_limits;
};
