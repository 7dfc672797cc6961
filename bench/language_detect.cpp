// The language split of one text (what a correction run and the panel's mode badge
// ask for) and its length in graphemes, on English, Turkish and mixed text of a
// sentence, a page and a 1 MB selection, beside the plain versions they replaced.
#include "core/text/LanguageDetector.h"
#include "core/text/Unicode.h"
#include "tests/support/PlainLanguageDetector.h"

#include <benchmark/benchmark.h>

namespace {

// Times language detection and grapheme counting, pairing each with a plain counterpart run on
// identical input. Each benchmark reads a sentence index and a length from its two arguments,
// builds the text before the timed loop, and passes the result to DoNotOptimize so the call cannot
// be dropped as unused.
const char16_t *const kSentences[] = {
    u"Yesterday I go to office and say me the meeting is cancel. ",
    u"yarın konuşuruz, seni çok özledim ve bugün işe gidiyorum. ",
    u"I want to say that yani demek istediğim şey bu. ",
};

// Appends whole sentences, so the result may overshoot `chars` by less than one sentence. The
// English sentence has 59 UTF-16 units: asking for 60 gives two copies, 118 units. `kind` indexes
// kSentences unchecked and must be 0 to 2.
QString text(int kind, qsizetype chars)
{
    const QString sentence = QString::fromUtf16(kSentences[kind]);
    QString result;
    while (result.size() < chars)
        result += sentence;
    return result;
}

void detect(benchmark::State &state)
{
    const QString input = text(int(state.range(0)), qsizetype(state.range(1)));
    for (auto _ : state)
        benchmark::DoNotOptimize(LanguageDetector::detect(input));
    // Uses the real input size, not the requested one, because text() overshoots: 118 units count
    // as 236 bytes per iteration.
    state.SetBytesProcessed(qint64(state.iterations()) * input.size() * qint64(sizeof(QChar)));
}

void plainDetect(benchmark::State &state)
{
    const QString input = text(int(state.range(0)), qsizetype(state.range(1)));
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainLanguageDetector::detect(input));
    state.SetBytesProcessed(qint64(state.iterations()) * input.size() * qint64(sizeof(QChar)));
}

void plainGraphemeCount(benchmark::State &state)
{
    const QString input = text(int(state.range(0)), qsizetype(state.range(1)));
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainLanguageDetector::graphemeCount(input));
    state.SetBytesProcessed(qint64(state.iterations()) * input.size() * qint64(sizeof(QChar)));
}

void graphemeCount(benchmark::State &state)
{
    const QString input = text(int(state.range(0)), qsizetype(state.range(1)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Unicode::graphemeCount(input));
    state.SetBytesProcessed(qint64(state.iterations()) * input.size() * qint64(sizeof(QChar)));
}

void arguments(benchmark::internal::Benchmark *bench)
{
    // The digits in the label follow the order of kSentences; reordering that array would mislabel
    // the results.
    bench->ArgNames({"english0_turkish1_mixed2", "chars"});
    for (const int kind : {0, 1, 2}) {
        for (const int chars : {60, 4000, 1 << 20})
            bench->Args({kind, chars});
    }
}

} // namespace

// Sharing arguments() gives all four benchmarks the same nine kind and length pairs, so their rows
// compare one to one.
BENCHMARK(detect)->Apply(arguments)->Unit(benchmark::kMillisecond);
BENCHMARK(plainDetect)->Apply(arguments)->Unit(benchmark::kMillisecond);
BENCHMARK(graphemeCount)->Apply(arguments)->Unit(benchmark::kMillisecond);
BENCHMARK(plainGraphemeCount)->Apply(arguments)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
