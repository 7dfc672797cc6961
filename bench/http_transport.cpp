// Qt's HTTP transport (a plain QNetworkAccessManager) beside the client's own (HttpSession),
// on loopback, against a server in threads of its own:
//  - endlessHead: an answer head whose header lines never end, sent as fast as the socket
//    takes them. The request is aborted 2.5 s after it was sent (as a user's Escape);
//    reported: whether the request had ended before (the head's bound), the seconds from
//    the request until the server saw its connection closed (`patience` when it never
//    did: then the server stops), the CPU of the process's threads but the server's (in
//    cores) over the 3 s after the abort, and how much its resident memory grew by then;
//  - wholeAnswer: a whole answer of 16 MiB (the client's cap) through LiveAPIClient::load;
//  - roundTrip: a small answer on a kept connection.
#include "bench/LoopbackServer.h"
#include "bench/ProcessMemory.h"
#include "core/client/HttpSession.h"
#include "core/client/LiveAPIClient.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>


#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>

namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

constexpr auto patience = 20s;

enum class Kind { endlessHead, wholeAnswer, small };

// Answers every request on 127.0.0.1 as its kind says; keeps small answers' connections
// open for the next request.
class ThreadedServer
{
public:
    explicit ThreadedServer(Kind kind)
        : m_kind(kind)
    {
    }

    // Ends every connection and waits for the threads.
    void stop() { m_server.stop(); }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/me").arg(m_server.port())); }
    bool runsOn(pid_t thread) const { return m_server.runsOn(thread); }
    // When the client closed the flooded connection (the epoch when it has not).
    Steady::time_point closedAt() const { return Steady::time_point(Steady::duration(m_closedAt.load())); }

private:
    // Reads one request head (the benchmarks send no bodies).
    static bool readHead(int socket)
    {
        QByteArray head;
        char buffer[4096];
        while (!head.contains("\r\n\r\n")) {
            const ssize_t got = ::recv(socket, buffer, sizeof(buffer), 0);
            if (got <= 0)
                return false;
            head.append(buffer, got);
        }
        return true;
    }

    void serve(int socket)
    {
        while (!m_server.stopping() && readHead(socket)) {
            if (m_kind == Kind::endlessHead) {
                const QByteArray lines = ("X-Filler: " + QByteArray(988, 'z') + "\r\n").repeated(64);
                bool open = LoopbackServer::sendAll(socket, "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n");
                while (open && !m_server.stopping())
                    open = LoopbackServer::sendAll(socket, lines);
                if (!m_server.stopping())
                    m_closedAt = Steady::now().time_since_epoch().count();
                return;
            }
            const QByteArray body = m_kind == Kind::wholeAnswer ? QByteArray(LiveAPIClient::maxReplyBytes, 'x')
                                                                : QByteArray(R"({"user_id":"u1"})");
            if (!LoopbackServer::sendAll(socket, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                                                     + QByteArray::number(body.size()) + "\r\n\r\n" + body))
                return;
        }
    }

    Kind m_kind;
    std::atomic<Steady::rep> m_closedAt{0};
    LoopbackServer m_server{[this](int socket) { serve(socket); }};
};

std::unique_ptr<QNetworkAccessManager> session(bool own)
{
    return own ? std::make_unique<HttpSession>() : std::make_unique<QNetworkAccessManager>();
}

// Runs the event loop for `duration`, or until `done` holds (asked every 10 ms).
void spinFor(std::chrono::milliseconds duration, const std::function<bool()> &done = [] { return false; })
{
    if (done())
        return;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done())
            loop.quit();
    });
    poll.start(10);
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

// The CPU time so far of each of this process's threads, the server's left out, in seconds.
std::map<int, double> clientCpuSeconds(const ThreadedServer &server)
{
    std::map<int, double> seconds;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (server.runsOn(task.toInt()))
            continue;
        QFile stat(tasks.filePath(task) + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // The fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        seconds[task.toInt()] = double(fields.value(11).toLongLong() + fields.value(12).toLongLong()) / double(sysconf(_SC_CLK_TCK));
    }
    return seconds;
}

// The CPU time the client's threads used since `before`, in seconds. Per thread, since a
// thread that ends in between (a transport's own, of an earlier run) takes its whole time
// out of a plain sum.
double clientCpuSince(const std::map<int, double> &before, const ThreadedServer &server)
{
    double used = 0;
    for (const auto &[thread, seconds] : clientCpuSeconds(server)) {
        const auto earlier = before.find(thread);
        used += seconds - (earlier == before.end() ? 0.0 : earlier->second);
    }
    return used;
}

void endlessHead(benchmark::State &state)
{
    const bool own = state.range(0) == 1;
    double secondsToClose = 0;
    double cores = 0;
    double grewMiB = 0;
    bool endedBefore = false;
    for (auto _ : state) {
        ThreadedServer server(Kind::endlessHead);
        auto network = session(own);
        QNetworkRequest request(server.url());
        request.setTransferTimeout(30'000);
        const double residentBefore = ProcessMemory::residentMiB();
        const auto sent = Steady::now();
        QNetworkReply *reply = network->get(request);
        spinFor(2500ms);
        endedBefore = reply->isFinished();
        reply->abort();
        const std::map<int, double> cpuAtAbort = clientCpuSeconds(server);
        spinFor(3s);
        cores = clientCpuSince(cpuAtAbort, server) / 3.0;
        grewMiB = ProcessMemory::residentMiB() - residentBefore;
        spinFor(patience - 3s - 2500ms, [&server] { return server.closedAt() != Steady::time_point(); });
        const Steady::time_point closed = server.closedAt();
        secondsToClose = std::chrono::duration<double>(closed == Steady::time_point() ? patience : closed - sent).count();
        server.stop();
        delete reply;
        spinFor(100ms);
    }
    // The abort comes 2.5 s after the request.
    state.counters["ended_before_abort"] = endedBefore ? 1 : 0;
    state.counters["s_request_to_close"] = secondsToClose;
    state.counters["cores_3s_after_abort"] = cores;
    state.counters["resident_grew_MiB"] = grewMiB;
}

void wholeAnswer(benchmark::State &state)
{
    const bool own = state.range(0) == 1;
    ThreadedServer server(Kind::wholeAnswer);
    auto network = session(own);
    for (auto _ : state) {
        QEventLoop loop;
        auto loading = [](QNetworkAccessManager *session, QUrl url, QEventLoop &ended) -> QCoro::Task<void> {
            const auto loaded = co_await LiveAPIClient::load(session, HttpRequest::make(url, "GET", 30s), {});
            benchmark::DoNotOptimize(loaded.body.size());
            ended.quit();
        }(network.get(), server.url(), loop);
        loop.exec();
    }
}

void roundTrip(benchmark::State &state)
{
    const bool own = state.range(0) == 1;
    ThreadedServer server(Kind::small);
    auto network = session(own);
    for (auto _ : state) {
        std::unique_ptr<QNetworkReply> reply(network->get(QNetworkRequest(server.url())));
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        benchmark::DoNotOptimize(reply->readAll());
    }
}

// 0: Qt's transport, 1: the client's own.
BENCHMARK(endlessHead)->ArgNames({"own"})->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(wholeAnswer)->ArgNames({"own"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(roundTrip)->ArgNames({"own"})->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
