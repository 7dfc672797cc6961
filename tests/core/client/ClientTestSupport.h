#pragma once

#include "core/client/HttpSession.h"
#include "core/client/LiveAPIClient.h"
#include "core/models/APIError.h"
#include "core/text/NativeLanguage.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/FakeClock.h"
#include "tests/support/LoopbackHttpServer.h"

#include <QNetworkAccessManager>
#include <QTimer>

#include <optional>

using Answer = LoopbackHttpServer::Answer;

// The exact bytes of a whole HTTP answer that closes its connection.
inline QByteArray httpReply(int status, const QByteArray &body, const QByteArray &type = "application/json")
{
    return "HTTP/1.1 " + QByteArray::number(status) + " Status\r\nContent-Type: " + type
        + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// A 200 event-stream head whose header fields, a thousand bytes each, never end: sent as
// fast as the client takes them, until it closes the connection.
inline Answer endlessHead()
{
    return Answer::raw("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n")
        .flood("X-Filler: " + QByteArray(988, 'z') + "\r\n");
}

// A loopback server, a session of its own (the program's transport) and a client of user
// "user-1" on it. The fake clock finishes retry pauses at once (set `autoAdvance` false to
// hold them).
struct ClientFixture
{
    LoopbackHttpServer server;
    HttpSession session;
    FakeClock clock;
    LiveAPIClient client{server.baseUrl(), QStringLiteral("user-1"), &session, clock};
    QTimer advancer;

    explicit ClientFixture(bool autoAdvance = true)
    {
        advancer.setInterval(0);
        QObject::connect(&advancer, &QTimer::timeout, [this] {
            if (clock.pendingSleeps() > 0)
                clock.advance(RetryPolicy::delay);
        });
        if (autoAdvance)
            advancer.start();
    }

    LiveAPIClient clientAt(const QString &base, const QString &userID = QStringLiteral("user-1"))
    {
        return LiveAPIClient(QUrl(base), userID, &session, clock);
    }
};

// Puts the process-wide hooks and the native language back to their defaults.
inline void resetClientGlobals()
{
    LiveAPIClient::setToken(nullptr);
    LiveAPIClient::setOnInvalidToken(nullptr);
    NativeLanguage::setCurrent(NativeLanguage::tr);
}

// Runs a task and returns the APIError it threw (nothing when it succeeded or threw
// something else, which fails the test).
template<typename T>
std::optional<APIError> apiFailure(QCoro::Task<T> task)
{
    try {
        AsyncTest::run(std::move(task));
    } catch (const APIError &error) {
        return error;
    } catch (const std::exception &other) {
        QTest::qFail(qPrintable(QStringLiteral("unexpected error: %1").arg(QString::fromUtf8(other.what()))),
                     __FILE__, __LINE__);
    }
    return std::nullopt;
}

inline QString describe(const APIError &error)
{
    static const char *names[] = {"unreachable", "http", "stream", "decoding"};
    return QStringLiteral("%1(%2, \"%3\", \"%4\")")
        .arg(QLatin1String(names[int(error.kind())]))
        .arg(error.status())
        .arg(error.code(), error.message());
}

// Found by QCOMPARE through argument-dependent lookup.
inline char *toString(const APIError &error)
{
    return qstrdup(describe(error).toUtf8().constData());
}
