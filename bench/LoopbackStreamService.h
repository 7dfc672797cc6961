#pragma once

#include <QByteArray>
#include <QUrl>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

// A correction service on 127.0.0.1 in threads of its own, so that what it costs stays
// off the main thread that the benchmarks measure: every "correct" request gets an
// event stream of `repeat` copies of `event`, written as fast as the socket takes them
// (blocking writes: the client's reading paces it), then a result and "done"; any other
// request gets {"ok":true}. Each connection closes after its answer.
class LoopbackStreamService
{
public:
    LoopbackStreamService(QByteArray event, qsizetype repeat)
        : m_event(std::move(event))
        , m_repeat(repeat)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t length = sizeof(address);
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0
            || ::listen(m_listener, 16) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_acceptor = std::thread([this] { acceptAll(); });
    }

    ~LoopbackStreamService()
    {
        m_stopping = true;
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        if (m_acceptor.joinable())
            m_acceptor.join();
        {
            std::lock_guard lock(m_mutex);
            for (int socket : m_sockets)
                ::shutdown(socket, SHUT_RDWR);
        }
        // Nothing adds an answer once the acceptor is gone.
        for (std::thread &answer : m_answers)
            answer.join();
    }

    QUrl baseUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_port)); }

private:
    void acceptAll()
    {
        while (!m_stopping) {
            const int socket = ::accept(m_listener, nullptr, nullptr);
            if (socket < 0)
                return;
            std::lock_guard lock(m_mutex);
            m_sockets.push_back(socket);
            m_answers.emplace_back([this, socket] { answer(socket); });
        }
    }

    static bool sendAll(int socket, const QByteArray &bytes)
    {
        for (qsizetype sent = 0; sent < bytes.size();) {
            const ssize_t written = ::send(socket, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (written <= 0)
                return false;
            sent += written;
        }
        return true;
    }

    void answer(int socket)
    {
        QByteArray request;
        char buffer[4096];
        qsizetype headEnd = -1;
        qsizetype bodyLength = 0;
        while (!m_stopping) {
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
        if (headEnd >= 0 && !m_stopping) {
            if (request.startsWith("POST /correct")) {
                bool open = sendAll(socket, "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n"
                                            "Connection: close\r\n\r\n");
                const qsizetype perChunk = std::max<qsizetype>(1, (1 << 20) / m_event.size());
                const QByteArray chunk = m_event.repeated(perChunk);
                for (qsizetype sent = 0; open && !m_stopping && sent < m_repeat; sent += perChunk)
                    open = sendAll(socket, sent + perChunk <= m_repeat ? chunk : m_event.repeated(m_repeat - sent));
                if (open)
                    sendAll(socket, "event: result\ndata: {\"corrected\":\"I went home.\"}\n\n"
                                    "event: done\ndata: {\"ms\":1}\n\n");
            } else {
                sendAll(socket, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 11\r\n"
                                "Connection: close\r\n\r\n{\"ok\":true}");
            }
        }
        ::shutdown(socket, SHUT_WR);
        // Lets the client read to the end before the socket goes.
        while (::recv(socket, buffer, sizeof(buffer), 0) > 0) {
        }
        std::lock_guard lock(m_mutex);
        std::erase(m_sockets, socket);
        ::close(socket);
    }

    QByteArray m_event;
    qsizetype m_repeat;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::vector<int> m_sockets;
    std::vector<std::thread> m_answers;
};
