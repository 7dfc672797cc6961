#pragma once

#include <QByteArray>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A server on 127.0.0.1 with a thread per connection, so that what it costs stays off the
// threads the benchmarks measure. `serve` gets each connection on that connection's
// thread; once it returns, the server ends its side and lets the client read to the end
// before the socket goes. An owner that `serve` refers to declares its server last, so
// that the server's threads have ended before the rest of the owner goes.
class LoopbackServer
{
public:
    using Serve = std::function<void(int socket)>;

    explicit LoopbackServer(Serve serve)
        : m_serve(std::move(serve))
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0
            || ::listen(m_listener, 16) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_acceptor = std::thread([this] { acceptAll(); });
    }
    ~LoopbackServer() { stop(); }
    LoopbackServer(const LoopbackServer &) = delete;
    LoopbackServer &operator=(const LoopbackServer &) = delete;

    // Ends every connection and waits for the threads.
    void stop()
    {
        if (m_stopping.exchange(true))
            return;
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        if (m_acceptor.joinable())
            m_acceptor.join();
        {
            std::lock_guard lock(m_mutex);
            for (int socket : m_sockets)
                ::shutdown(socket, SHUT_RDWR);
        }
        // Nothing adds a connection once the acceptor is gone.
        for (std::thread &thread : m_threads)
            thread.join();
        m_threads.clear();
    }

    quint16 port() const { return m_port; }
    bool stopping() const { return m_stopping; }
    // Whether the thread of that id is one of the server's.
    bool runsOn(pid_t thread) const
    {
        std::lock_guard lock(m_mutex);
        return std::find(m_threadIDs.begin(), m_threadIDs.end(), thread) != m_threadIDs.end();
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

private:
    void acceptAll()
    {
        noteThread();
        while (!m_stopping) {
            const int socket = ::accept(m_listener, nullptr, nullptr);
            if (socket < 0)
                return;
            std::lock_guard lock(m_mutex);
            m_sockets.push_back(socket);
            m_threads.emplace_back([this, socket] { connection(socket); });
        }
    }

    void connection(int socket)
    {
        noteThread();
        m_serve(socket);
        ::shutdown(socket, SHUT_WR);
        char buffer[4096];
        while (::recv(socket, buffer, sizeof(buffer), 0) > 0) {
        }
        std::lock_guard lock(m_mutex);
        std::erase(m_sockets, socket);
        ::close(socket);
    }

    void noteThread()
    {
        std::lock_guard lock(m_mutex);
        m_threadIDs.push_back(pid_t(::gettid()));
    }

    Serve m_serve;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptor;
    mutable std::mutex m_mutex;
    std::vector<pid_t> m_threadIDs;
    std::vector<int> m_sockets;
    std::vector<std::thread> m_threads;
};
