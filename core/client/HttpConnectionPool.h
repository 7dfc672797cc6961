#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <deque>
#include <map>

class QAbstractSocket;

// The idle connections of one session, by origin: a connection whose answer ended cleanly
// waits here for the next request to its origin, for at most idleTime, and is closed as
// soon as its server closes it or sends anything unasked. Main thread only.
class HttpConnectionPool : public QObject
{
public:
    static constexpr std::chrono::seconds idleTime{120};
    static constexpr int idlePerOrigin = 4;

    explicit HttpConnectionPool(QObject *parent);

    // An idle connection to the origin of `url`, now the caller's (it has no parent and
    // no connection to the pool); or null.
    QAbstractSocket *take(const QUrl &url);
    // Keeps `socket` (connected, its last answer read to its end, no other owner and no
    // connections of its own) for the next request to the origin of `url`.
    void keep(const QUrl &url, QAbstractSocket *socket);

private:
    void close(QAbstractSocket *socket);

    std::map<QString, std::deque<QPointer<QAbstractSocket>>> m_idle;
};
