// How long a request waits on a service that answers two bytes a second (never silent
// long enough for the transfer timeout): the health probe and the mistakes list with
// their deadlines, beside the same requests without one (a deadline of a day stands in
// for none; those are given up on after `patience`, reported as time = patience).
#include "core/client/HttpSession.h"
#include "core/client/LiveAPIClient.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <chrono>
#include <memory>

namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

constexpr auto patience = 90s;

// Answers every request with a 200 head and a long body, two bytes a second.
class TrickleServer
{
public:
    TrickleServer()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    socket->readAll();
                    if (socket->property("answering").toBool())
                        return;
                    socket->setProperty("answering", true);
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100000\r\n\r\n");
                    auto *timer = new QTimer(socket);
                    QObject::connect(timer, &QTimer::timeout, socket, [socket] { socket->write("  "); });
                    timer->start(1000);
                });
            }
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    QUrl base() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort())); }

private:
    QTcpServer m_server;
};

// Runs the request; the seconds until it ended, or `patience` when it had not (then it
// is cancelled through `giveUp`, and its end awaited, so that it leaves nothing behind).
template<typename T>
double secondsUntilItEnds(QCoro::Task<T> task, CancellationSource &giveUp)
{
    const auto start = Steady::now();
    bool ended = false;
    auto waiting = [](QCoro::Task<T> running, bool &done) -> QCoro::Task<void> {
        try {
            co_await std::move(running);
        } catch (...) {
        }
        done = true;
    }(std::move(task), ended);
    while (!ended && Steady::now() - start < patience)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 100);
    const double seconds = std::chrono::duration<double>(Steady::now() - start).count();
    giveUp.cancel();
    while (!ended)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 100);
    return seconds;
}

void run(benchmark::State &state, bool health, bool withDeadline)
{
    TrickleServer server;
    HttpSession session;
    double seconds = 0;
    for (auto _ : state) {
        LiveAPIClient client(server.base(), QStringLiteral("u-1"), &session);
        CancellationSource giveUp;
        if (health) {
            LiveAPIClient::Request request = client.buildRequest(QStringLiteral("health"), "GET", 2500ms);
            if (!withDeadline)
                request.deadline = 24h;
            seconds = withDeadline ? secondsUntilItEnds(client.health(giveUp.token()), giveUp)
                                   : secondsUntilItEnds(client.fetch(std::move(request), giveUp.token()), giveUp);
        } else {
            LiveAPIClient::Request request = client.buildRequest(QStringLiteral("mistakes"), "GET", 10s);
            if (!withDeadline)
                request.deadline = 24h;
            seconds = secondsUntilItEnds(client.fetch(std::move(request), giveUp.token()), giveUp);
        }
        state.SetIterationTime(seconds);
    }
    state.counters["seconds"] = seconds;
}

void BM_HealthWithDeadline(benchmark::State &state) { run(state, true, true); }
void BM_HealthWithoutDeadline(benchmark::State &state) { run(state, true, false); }
void BM_MistakesWithDeadline(benchmark::State &state) { run(state, false, true); }
void BM_MistakesWithoutDeadline(benchmark::State &state) { run(state, false, false); }
BENCHMARK(BM_HealthWithDeadline)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_HealthWithoutDeadline)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_MistakesWithDeadline)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_MistakesWithoutDeadline)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
