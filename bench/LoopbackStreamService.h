#pragma once

#include "bench/LoopbackServer.h"

#include <QByteArray>
#include <QUrl>

#include <algorithm>

// A correction service on 127.0.0.1 in threads of its own (LoopbackServer): every
// "correct" request gets an event stream of `repeat` copies of `event`, written as fast as
// the socket takes them (blocking writes: the client's reading paces it), then a result
// and "done"; any other request gets {"ok":true}. Each connection closes after its answer.
class LoopbackStreamService
{
public:
    LoopbackStreamService(QByteArray event, qsizetype repeat)
        : m_event(std::move(event))
        , m_repeat(repeat)
    {
    }

    QUrl baseUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_server.port())); }

private:
    void answer(int socket)
    {
        QByteArray request;
        char buffer[4096];
        qsizetype headEnd = -1;
        qsizetype bodyLength = 0;
        while (!m_server.stopping()) {
            const ssize_t got = ::recv(socket, buffer, sizeof(buffer), 0);
            if (got <= 0)
                break;
            request.append(buffer, got);
            if (headEnd < 0 && (headEnd = request.indexOf("\r\n\r\n")) >= 0) {
                const QByteArray head = request.left(headEnd).toLower();
                const qsizetype at = head.indexOf("content-length:");
                if (at >= 0)
                    bodyLength = head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toLongLong();
            }
            if (headEnd >= 0 && request.size() >= headEnd + 4 + bodyLength)
                break;
        }
        if (headEnd < 0 || m_server.stopping())
            return;
        if (request.startsWith("POST /correct")) {
            bool open = LoopbackServer::sendAll(socket, "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n"
                                                        "Connection: close\r\n\r\n");
            const qsizetype perChunk = std::max<qsizetype>(1, (1 << 20) / m_event.size());
            const QByteArray chunk = m_event.repeated(perChunk);
            for (qsizetype sent = 0; open && !m_server.stopping() && sent < m_repeat; sent += perChunk)
                open = LoopbackServer::sendAll(socket, sent + perChunk <= m_repeat ? chunk : m_event.repeated(m_repeat - sent));
            if (open)
                LoopbackServer::sendAll(socket, "event: result\ndata: {\"corrected\":\"I went home.\"}\n\n"
                                                "event: done\ndata: {\"ms\":1}\n\n");
        } else {
            LoopbackServer::sendAll(socket, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 11\r\n"
                                            "Connection: close\r\n\r\n{\"ok\":true}");
        }
    }

    QByteArray m_event;
    qsizetype m_repeat;
    LoopbackServer m_server{[this](int socket) { answer(socket); }};
};
