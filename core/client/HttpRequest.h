#pragma once

#include "core/FexloCoreExport.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <chrono>

// A request to the service as built, before it is sent: address, headers, timeout,
// method and body. Every client of the service starts its requests with make(), so all
// of them share one timeout rule, one cache rule and one redirect rule.
struct FEXLOCORE_EXPORT HttpRequest
{
    QNetworkRequest request;
    QByteArray method;
    QByteArray body;
    // The longest the whole exchange may take once sent, however steadily the answer
    // trickles in (the timeout only counts a silence): then it is aborted as timed out.
    // The correction stream keeps bounds of its own (CorrectionStreamLimits).
    std::chrono::milliseconds deadline = defaultDeadline;

    static constexpr std::chrono::milliseconds defaultDeadline{std::chrono::minutes(1)};

    // A request to `url`: it fails after `timeout` without progress, never uses or fills
    // a cache, and follows a redirect only within its origin (scheme, host and port), so
    // its headers (the token, the user id) and its body never reach another server; a
    // redirect elsewhere is answered as it stands (a 3xx status).
    static HttpRequest make(const QUrl &url, const QByteArray &method, std::chrono::milliseconds timeout);

    // Sets the body and "content-type" "application/json".
    void setJsonBody(QByteArray json);

    // `base` with the components of `path` (separated by "/") appended behind one slash
    // each, every component percent-encoded; the base's query stays.
    static QUrl appendingPath(QUrl base, const QString &path);

    // Whether a bearer token may travel to `url`: over https, or over http to this machine.
    static bool mayCarryToken(const QUrl &url);

    // The origin of `url` as one text, "scheme://host:port" in lower case with the
    // scheme's default port filled in: equal for addresses that share a connection.
    static QString origin(const QUrl &url);
};
