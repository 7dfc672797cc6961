/*
 * Stores idle sockets by origin and watches them until take() hands one out or close() ends it. A
 * closed socket is not removed from its list: its QPointer turns null once it is deleted, and both
 * take() and keep() drop such entries as they meet them.
 */
#include "core/client/HttpConnectionPool.h"

#include "core/client/HttpRequest.h"

#include <QAbstractSocket>
#include <QTimer>

namespace {
const char *const expiryName = "fexlo-idle-expiry";
} // namespace

HttpConnectionPool::HttpConnectionPool(QObject *parent)
    : QObject(parent)
{
}

QAbstractSocket *HttpConnectionPool::take(const QUrl &url)
{
    const auto found = m_idle.find(HttpRequest::origin(url));
    if (found == m_idle.end())
        return nullptr;
    auto &idle = found->second;
    QAbstractSocket *taken = nullptr;
    // Newest first: the one kept last is tried before older ones, and unusable ones are dropped on
    // the way.
    while (!taken && !idle.empty()) {
        QAbstractSocket *socket = idle.back().data();
        idle.pop_back();
        if (!socket)
            continue;
        // Bytes already waiting would be read as the start of the next answer.
        if (socket->state() != QAbstractSocket::ConnectedState || socket->bytesAvailable() > 0) {
            close(socket);
            continue;
        }
        // Without this the pool's own handlers would close the socket when the caller's answer
        // arrives.
        socket->disconnect(this);
        // The idle timer goes with the pool's hold on it (the socket has timers of its own).
        delete socket->findChild<QTimer *>(QLatin1String(expiryName), Qt::FindDirectChildrenOnly);
        socket->setParent(nullptr);
        taken = socket;
    }
    if (idle.empty())
        m_idle.erase(found);
    return taken;
}

void HttpConnectionPool::keep(const QUrl &url, QAbstractSocket *socket)
{
    auto &idle = m_idle[HttpRequest::origin(url)];
    // Dead entries must not count towards idlePerOrigin; when four live ones remain, the new
    // socket is closed.
    std::erase_if(idle, [](const QPointer<QAbstractSocket> &kept) { return kept.isNull(); });
    if (int(idle.size()) >= idlePerOrigin) {
        close(socket);
        return;
    }
    socket->setParent(this);
    // Anything from the server now, or its close, ends the connection's use.
    connect(socket, &QAbstractSocket::readyRead, this, [this, socket] { close(socket); });
    connect(socket, &QAbstractSocket::disconnected, this, [this, socket] { close(socket); });
    connect(socket, &QAbstractSocket::errorOccurred, this, [this, socket] { close(socket); });
    auto *expiry = new QTimer(socket);
    expiry->setObjectName(QLatin1String(expiryName));
    expiry->setSingleShot(true);
    connect(expiry, &QTimer::timeout, this, [this, socket] { close(socket); });
    expiry->start(idleTime);
    idle.push_back(socket);
}

void HttpConnectionPool::close(QAbstractSocket *socket)
{
    // Disconnected first, since abort() emits disconnected() and would lead back here. Deletion
    // waits because this often runs inside the socket's own signal.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}
