// The word difference on long texts: N words with one word in ten changed (a replaced
// word is one removal and one addition, so D is N / 5), against the full-table walk it
// replaced, which is run only up to 5,000 words (its table grows with the square of N).
#include "core/text/WordDiff.h"
#include "tests/support/QuadraticWordDiff.h"

#include <benchmark/benchmark.h>

#include <QRandomGenerator>

namespace {

std::pair<QString, QString> texts(int words)
{
    // Words drawn with a fixed seed from a vocabulary of 5,000, the first ones far more
    // often (as "the", "a" and "to" are in real text).
    QRandomGenerator random(20261216);
    QStringList text;
    QStringList corrected;
    for (int k = 0; k < words; ++k) {
        const double r = random.generateDouble();
        const QString word = QStringLiteral("w%1").arg(int(5000 * r * r * r));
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
