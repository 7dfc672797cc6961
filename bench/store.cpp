// Cost of the local store with a large history on disk: 10,000 mistakes and 50,000
// check events. Recording one check (an event, a mistake seen again, a chunk; one
// transaction) and reading the statistics' inputs (every mistake and every event),
// from a freshly opened store and from a context that already holds them.
#include "app/store/ModelContainer.h"
#include "app/store/StoreQueries.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimeZone>

#include <random>

namespace {

constexpr int kMistakes = 10'000;
constexpr int kEvents = 50'000;
const Calendar utc{QTimeZone::utc()};
const QDateTime start(QDate(2026, 1, 20), QTime(9, 0), QTimeZone::utc());

// The same number gives the same texts each time, which is how events and later checks refer to a
// mistake already in the store.
Mistake mistakeNumber(int n)
{
    return Mistake(QStringLiteral("wrong words %1").arg(n), QStringLiteral("right words %1").arg(n),
                   QStringLiteral("grammar"), QStringLiteral("açıklama"), QStringLiteral("explanation"));
}

// The history, written once per process into a temporary folder.
struct History
{
    // Declared before path because path is initialized from it; its destruction removes the folder
    // with the store.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("store.sqlite"));

    History()
    {
        auto container = ModelContainer::open(path);
        ModelContext &context = container->mainContext();
        // The fixed seed makes every run write the same history. Taking the remainder directly,
        // not through a standard distribution, keeps the numbers alike across standard libraries.
        std::mt19937 random(7);
        for (int n = 0; n < kMistakes; ++n) {
            // One mistake every 600 seconds: 10,000 of them span 6,000,000 seconds, about 69 days
            // from start.
            context.insert(std::make_shared<MistakeRecord>(QStringLiteral("I goed home %1.").arg(n),
                                                           QStringLiteral("I went home %1.").arg(n), mistakeNumber(n),
                                                           QStringLiteral("Mail"), n, false,
                                                           start.addSecs(n * 600), utc));
        }
        // 50,000 events at 120 seconds apart cover the same 69 days as the mistakes.
        for (int n = 0; n < kEvents; ++n) {
            auto event = std::make_shared<CheckEvent>(start.addSecs(n * 120), InputMode::check, QStringLiteral("Mail"));
            event->original = QStringLiteral("I goed home %1.").arg(n);
            event->corrected = QStringLiteral("I went home %1.").arg(n);
            // Draws one of the stored mistakes, so each is named by five events on average, though
            // some by more and some by none.
            const Mistake mistake = mistakeNumber(int(random() % kMistakes));
            event->wrong = mistake.wrong;
            event->fix = mistake.fix;
            context.insert(event);
        }
        if (!context.save())
            qFatal("the history could not be written");
    }
};

History &history()
{
    static History h;
    return h;
}

void BM_RecordCheck(benchmark::State &state)
{
    // Opens the file that the other benchmarks read too, so the checks recorded here stay in the
    // history they see.
    auto container = ModelContainer::open(history().path);
    ModelContext &context = container->mainContext();
    allMistakes(context); // the program's context already holds them
    const Chunk chunk(QStringLiteral("by the way"), QStringLiteral("bu arada"), QString(), QString());
    int n = 0;
    for (auto _ : state) {
        // 7919 shares no factor with 10,000, so the steps 0, 7919, 5838 and so on reach every
        // stored mistake once in 10,000 iterations instead of walking them in stored order.
        const CorrectionResult result(CorrectionResult::Status::ok, InputMode::check, QStringLiteral("I went home."),
                                      mistakeNumber((n * 7919) % kMistakes), chunk, {}, std::nullopt);
        // Day 200 lies well after the history's last record, and adding n seconds makes each check
        // in this run newer than the one before.
        const RecordedCheck recorded = recordCheck(QStringLiteral("I goed home."), result, QStringLiteral("Mail"),
                                                   std::nullopt, false, std::nullopt, std::nullopt, true,
                                                   start.addDays(200).addSecs(n), context, utc);
        benchmark::DoNotOptimize(recorded.mistake.get());
        ++n;
    }
}
BENCHMARK(BM_RecordCheck)->Unit(benchmark::kMicrosecond);

void BM_ReadStatisticsInputsCold(benchmark::State &state)
{
    for (auto _ : state) {
        // Opening is timed here on purpose of a cold read, and so is closing: the container is
        // destroyed at the end of each iteration, after the two lists declared below it.
        auto container = ModelContainer::open(history().path);
        ModelContext &context = container->mainContext();
        const auto mistakes = allMistakes(context);
        const auto events = context.fetchAll<CheckEvent>();
        benchmark::DoNotOptimize(mistakes.size() + events.size());
        // Tests for too few, not for an exact count, because BM_RecordCheck may have added records
        // to the same file earlier in the process.
        if (mistakes.size() < kMistakes || events.size() < kEvents)
            state.SkipWithError("the history is incomplete");
    }
}
BENCHMARK(BM_ReadStatisticsInputsCold)->Unit(benchmark::kMillisecond);

void BM_ReadStatisticsInputsWarm(benchmark::State &state)
{
    auto container = ModelContainer::open(history().path);
    ModelContext &context = container->mainContext();
    // These two reads fill the context before the loop; their results are dropped, and only the
    // repeated reads are timed.
    allMistakes(context);
    context.fetchAll<CheckEvent>();
    for (auto _ : state) {
        const auto mistakes = allMistakes(context);
        const auto events = context.fetchAll<CheckEvent>();
        benchmark::DoNotOptimize(mistakes.size() + events.size());
    }
}
BENCHMARK(BM_ReadStatisticsInputsWarm)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Forces the history to be written before the first benchmark, so that none of them includes
    // that work.
    history();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
