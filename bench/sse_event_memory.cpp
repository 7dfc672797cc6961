// Memory of one server-sent event of 300 MiB made of 1 KiB data lines, fed in 64 KiB
// pieces, then its blank line: read by the parser alone and mapped to a client event
// (as the correction stream was read while only its lines were bounded), and by the
// bounded reader the stream uses now (64 MiB per line and per event). Peak memory is per
// process: run one benchmark per process under /usr/bin/time -v, e.g.
//   bench_sse_event_memory --benchmark_filter=BM_LinesOnly
// The counters give the resident size before, at the peak and after the reading.
#include "core/client/LiveAPIClient.h"
#include "core/client/SSEReader.h"

#include "bench/ProcessMemory.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

using ProcessMemory::peakMiB;
using ProcessMemory::residentMiB;

namespace {

constexpr qsizetype total = qsizetype(300) << 20;
constexpr qsizetype bound = qsizetype(64) << 20;

// 64 KiB of 1 KiB "data:" lines.
QByteArray piece()
{
    const QByteArray line = "data: " + QByteArray(1024 - 7, 'a') + "\n";
    return line.repeated(64);
}

template<typename Read>
void measure(benchmark::State &state, Read read)
{
    const QByteArray bytes = piece();
    const double before = residentMiB();
    qsizetype events = 0;
    for (auto _ : state)
        events = read(bytes);
    state.counters["events"] = double(events);
    state.counters["rss_before_MiB"] = before;
    state.counters["peak_rss_MiB"] = peakMiB();
    state.counters["rss_after_MiB"] = residentMiB();
}

void BM_LinesOnly(benchmark::State &state)
{
    measure(state, [](const QByteArray &bytes) {
        SSEParser parser;
        QList<SSEParser::Event> events;
        for (qsizetype fed = 0; fed < total; fed += bytes.size())
            events += parser.feed(bytes);
        events += parser.feed("\n");
        qsizetype mapped = 0;
        for (const SSEParser::Event &event : std::as_const(events))
            mapped += LiveAPIClient::streamEvent(QStringLiteral("delta"), event.data) ? 1 : 0;
        return mapped;
    });
}
BENCHMARK(BM_LinesOnly)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_BoundedEvent(benchmark::State &state)
{
    measure(state, [](const QByteArray &bytes) {
        SSEReader reader(bound, bound);
        QList<SSEParser::Event> events;
        for (qsizetype fed = 0; fed < total && !reader.failure(); fed += bytes.size())
            events += reader.feed(bytes);
        events += reader.feed("\n");
        if (!reader.failure())
            std::abort(); // the bound must have been passed
        return events.size();
    });
}
BENCHMARK(BM_BoundedEvent)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
