// The live client's own cost on loopback, against a minimal in-process server:
//  - event latency: from the moment the server has handed the last byte of an event to
//    the kernel until the consumer of the correction stream holds it, beside the same
//    bytes read by a bare QTcpSocket (the floor set by the kernel and the event loop);
//  - one whole request (GET "me", JSON reply on a kept-alive connection), beside the
//    same exchange done by hand on a bare socket.
#include "core/client/HttpSession.h"
#include "core/client/LiveAPIClient.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

const QByteArray eventBytes =
    "event: delta\ndata: {\"text\":\"I went home yesterday, and then we talked about it.\"}\n\n";
const QByteArray meReply = R"({"user_id":"u1","level":"B1","explain_in":"tr"})";

void spinUntil(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// Accepts connections; answers every request either with an open event stream (chunked,
// written to by push()) or with a small JSON body on a kept-alive connection.
class BenchServer
{
public:
    explicit BenchServer(bool streaming)
        : m_streaming(streaming)
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
                QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] { onRead(socket); });
            }
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    QUrl base() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort())); }
    quint16 port() const { return m_server.serverPort(); }
    bool streamOpen() const { return m_stream != nullptr; }

    // Writes one chunk to the open stream; returns when the kernel has the bytes.
    Clock::time_point push(const QByteArray &bytes)
    {
        m_stream->write(QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n");
        m_stream->flush();
        return Clock::now();
    }
    void endStream()
    {
        m_stream->write("0\r\n\r\n");
        m_stream->flush();
    }

private:
    void onRead(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        for (;;) {
            const qsizetype end = buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            qsizetype length = 0;
            const qsizetype at = buffer.toLower().indexOf("content-length:");
            if (at >= 0 && at < end)
                length = buffer.mid(at + 15, buffer.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
            if (buffer.size() < end + 4 + length)
                return;
            buffer.remove(0, end + 4 + length);
            if (m_streaming) {
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nTransfer-Encoding: chunked\r\n\r\n");
                socket->flush();
                m_stream = socket;
            } else {
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                              + QByteArray::number(meReply.size()) + "\r\n\r\n" + meReply);
                socket->flush();
            }
        }
    }

    bool m_streaming;
    QTcpServer m_server;
    QTcpSocket *m_stream = nullptr;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

CorrectRequest sampleRequest()
{
    return CorrectRequest(QStringLiteral("I goed home"), Level::b1, ExplainLanguage::native, QStringLiteral("casual"),
                          InputMode::check);
}

void BM_StreamEventLatency(benchmark::State &state)
{
    BenchServer server(true);
    HttpSession session;
    LiveAPIClient client(server.base(), QStringLiteral("bench"), &session);
    EventStream<StreamEvent> stream = client.correct(sampleRequest());
    int received = 0;
    Clock::time_point heldAt;
    bool ended = false;
    [](EventStream<StreamEvent> &s, int &count, Clock::time_point &at, bool &over) -> QCoro::Task<void> {
        try {
            while (auto event = co_await s.next()) {
                at = Clock::now();
                ++count;
            }
        } catch (...) {
        }
        over = true;
    }(stream, received, heldAt, ended);
    spinUntil([&] { return server.streamOpen(); });
    // Warm up: the first event also settles the reply.
    server.push(eventBytes);
    spinUntil([&] { return received == 1; });

    for (auto _ : state) {
        const int target = received + 1;
        const Clock::time_point written = server.push(eventBytes);
        spinUntil([&] { return received == target; });
        state.SetIterationTime(std::chrono::duration<double>(heldAt - written).count());
    }
    server.endStream();
    spinUntil([&] { return ended; });
}
BENCHMARK(BM_StreamEventLatency)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The floor: the same chunk read by a bare socket that looks for the event's end.
void BM_RawSocketEventLatency(benchmark::State &state)
{
    BenchServer server(true);
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    socket.waitForConnected();
    socket.write("POST /correct HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n");
    spinUntil([&] { return server.streamOpen(); });
    QByteArray buffer;
    int received = 0;
    Clock::time_point heldAt;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] {
        buffer += socket.readAll();
        qsizetype end;
        while ((end = buffer.indexOf("\n\n")) >= 0) {
            buffer.remove(0, end + 2);
            heldAt = Clock::now();
            ++received;
        }
    });
    for (auto _ : state) {
        const int target = received + 1;
        const Clock::time_point written = server.push(eventBytes);
        spinUntil([&] { return received == target; });
        state.SetIterationTime(std::chrono::duration<double>(heldAt - written).count());
    }
}
BENCHMARK(BM_RawSocketEventLatency)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One whole request through the client: build, send, read, decode (server in-process).
void BM_RequestRoundTrip(benchmark::State &state)
{
    BenchServer server(false);
    HttpSession session;
    LiveAPIClient client(server.base(), QStringLiteral("bench"), &session);
    for (auto _ : state) {
        bool done = false;
        [](LiveAPIClient &c, bool &finished) -> QCoro::Task<void> {
            auto asking = c.me();
            benchmark::DoNotOptimize(co_await std::move(asking));
            finished = true;
        }(client, done);
        spinUntil([&] { return done; });
    }
}
BENCHMARK(BM_RequestRoundTrip)->Unit(benchmark::kMicrosecond);

// The same exchange by hand on a bare kept-alive socket.
void BM_RawSocketRoundTrip(benchmark::State &state)
{
    BenchServer server(false);
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    socket.waitForConnected();
    QByteArray buffer;
    for (auto _ : state) {
        socket.write("GET /me?native_lang=tr HTTP/1.1\r\nHost: x\r\nx-user-id: bench\r\n\r\n");
        spinUntil([&] {
            buffer += socket.readAll();
            return buffer.endsWith(meReply);
        });
        buffer.clear();
    }
}
BENCHMARK(BM_RawSocketRoundTrip)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
