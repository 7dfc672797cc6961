// The word difference on long texts: N words with one word in ten changed (a replaced
// word is one removal and one addition), against the full-table walk it replaced, which
// is run only up to 5,000 words (its table grows with the square of the words).
#include "core/text/WordDiff.h"
#include "tests/support/QuadraticWordDiff.h"

#include <benchmark/benchmark.h>

namespace {

std::pair<QString, QString> texts(int words)
{
    static const QStringList vocabulary{"the", "a", "to", "of", "and", "in", "is", "it", "you", "that", "he",
                                        "was", "for", "on", "are", "with", "as", "I", "his", "they", "be", "at"};
    QStringList text;
    QStringList corrected;
    for (int k = 0; k < words; ++k) {
        // Common words repeat, as in real text, with a rarer word now and then.
        const QString word = k % 3 == 0 ? QStringLiteral("word%1").arg(k % 997) : vocabulary[(k * 7) % vocabulary.size()];
        text.append(word);
        corrected.append(k % 10 == 5 ? word + QStringLiteral("ed") : word);
    }
    return {text.join(u' '), corrected.join(u' ')};
}

void fastDiff(benchmark::State &state)
{
    const auto [text, corrected] = texts(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(WordDiff::diff(text, corrected));
    state.SetComplexityN(state.range(0));
}

void fullTableDiff(benchmark::State &state)
{
    const auto [text, corrected] = texts(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(QuadraticWordDiff::diff(text, corrected));
}

} // namespace

BENCHMARK(fastDiff)->Arg(1000)->Arg(5000)->Arg(20000)->Arg(170000)->Unit(benchmark::kMillisecond);
BENCHMARK(fullTableDiff)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
