// Memory of one correction run whose answer is far too long: a loopback service streams
// ordinary "delta" events of 1 KiB, `MiB` mebibytes of them, then a result, into a
// correction session over the live client, as the program runs it. The counters give
// the resident size before, at the peak and after the run (peak memory is per process:
// run one size per process, e.g. --benchmark_filter='/400'), the phase the run ended in
// and whether its message is the user's text (never an exception's name).
#include "app/services/APIRouter.h"
#include "app/services/Preferences.h"
#include "app/services/SettingsValues.h"
#include "app/session/CorrectionSession.h"
#include "core/client/FakeAPIClient.h"
#include "core/client/HttpSession.h"
#include "core/client/LiveAPIClient.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/TempSettings.h"

#include "bench/ProcessMemory.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

using ProcessMemory::peakMiB;
using ProcessMemory::residentMiB;

namespace {

// Answers every request with an event stream of `total` bytes of deltas and a result,
// written as the client takes it (never more than a few MiB waiting in the socket), so
// that the service's own memory stays out of the figures.
class StreamingService : public QObject
{
public:
    explicit StreamingService(qsizetype total)
        : m_total(total)
    {
        const QByteArray text(1024 - 30, 'a');
        m_delta = "event: delta\ndata: {\"text\":\"" + text + " \"}\n\n";
        m_chunk = m_delta.repeated((1 << 20) / m_delta.size());
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }
    QUrl baseUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort())); }

private:
    void serve(QTcpSocket *socket)
    {
        auto *sent = new qsizetype(0);
        auto *head = new QByteArray;
        connect(socket, &QTcpSocket::disconnected, socket, [socket, sent, head] {
            delete sent;
            delete head;
            socket->deleteLater();
        });
        const auto more = [this, socket, sent] {
            while (socket->bytesToWrite() < (4 << 20) && *sent < m_total) {
                socket->write(m_chunk);
                *sent += m_chunk.size();
            }
            if (*sent >= m_total && *sent < m_total + 1) {
                socket->write("event: result\ndata: {\"corrected\":\"I went home.\"}\n\n"
                              "event: done\ndata: {\"ms\":1}\n\n");
                *sent = m_total + 1;
                socket->disconnectFromHost();
            }
        };
        connect(socket, &QTcpSocket::bytesWritten, socket, more);
        connect(socket, &QTcpSocket::readyRead, socket, [socket, head, more] {
            const bool started = head->contains("\r\n\r\n");
            *head += socket->readAll();
            if (started || !head->contains("\r\n\r\n"))
                return;
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nConnection: close\r\n\r\n");
            more();
        });
    }

    qsizetype m_total;
    QByteArray m_delta;
    QByteArray m_chunk;
    QTcpServer m_server;
};

void tooLongAnswer(benchmark::State &state)
{
    const qsizetype total = qsizetype(state.range(0)) << 20;
    TempSettings settings;
    StreamingService service(total);
    HttpSession network;
    Preferences prefs(SettingsValues::openDomain(QStringLiteral("stream-memory")), [] { return QStringList(); });
    prefs.setAiConsentVersion(1);
    prefs.setBaseURL(service.baseUrl().toString());
    APIRouter::Backends backends;
    backends.makeLive = [&network](const QUrl &base, const QString &userID) {
        return std::make_shared<LiveAPIClient>(base, userID, &network);
    };
    backends.makeOffline = [] { return std::make_shared<FakeAPIClient>(std::chrono::milliseconds(0), true, Clock::system()); };
    APIRouter router(prefs, std::move(backends));
    CorrectionSession session(router, prefs, [](CorrectionSession &, const CorrectionResult &, std::optional<qint64>) {
        return qint64(1);
    });
    const double before = residentMiB();
    for (auto _ : state) {
        session.setInput(QStringLiteral("I goed home."));
        session.startFix();
        AsyncTest::waitUntil(
            [&] {
                const auto kind = session.phase().kind();
                return kind == CorrectionPhase::Kind::done || kind == CorrectionPhase::Kind::failed;
            },
            std::chrono::minutes(10));
    }
    // Let what the run left behind go.
    for (int k = 0; k < 10; ++k)
        QCoreApplication::processEvents();
    const QString message = session.phase().message();
    state.counters["failed"] = session.phase().is(CorrectionPhase::Kind::failed) ? 1 : 0;
    state.counters["raw_exception_text"] = message.contains(QStringLiteral("std::")) ? 1 : 0;
    state.counters["rss_before_MiB"] = before;
    state.counters["peak_rss_MiB"] = peakMiB();
    state.counters["rss_after_MiB"] = residentMiB();
    state.SetLabel(message.toStdString());
}
BENCHMARK(tooLongAnswer)->ArgNames({"MiB"})->Arg(50)->Arg(400)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
