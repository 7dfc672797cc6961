// Cost of the learning statistics and the drill plan over a large history:
// 10,000 stored mistakes and 50,000 check events, spread over the last 120 days.
#include "core/learning/DrillPlanner.h"
#include "core/learning/EnglishFirstStats.h"
#include "core/learning/MistakeProfile.h"
#include "core/system/Calendar.h"

#include <benchmark/benchmark.h>

#include <QTimeZone>

#include <random>

namespace {

// Generates one synthetic history from a seeded random generator and times the statistics and
// planning calls against it. The history is built on first use and then shared read-only, and each
// benchmark fetches it before its timed loop, so generation is not measured. Time is taken from
// the history's fixed `now`, not the system clock, which keeps the workload the same from day to
// day.
constexpr int kMistakes = 10'000;
constexpr int kEvents = 50'000;
constexpr int kHistoryDays = 120;

const QStringList &categoryKeys()
{
    static const QStringList keys{
        "article.missing", "article.extra", "verb.form", "tense.past-simple", "preposition", "word-order",
        "word-choice", "plural", "pronoun", "spelling", "punctuation", "question.do-support",
    };
    return keys;
}

// `calendar` and `now` have default initialisers, which run before the constructor body that
// derives the dates from them. Entry k of `samples` and of `candidates` describes the same
// mistake, and entry k of `events` and of `checkTimes` holds the same moment.
struct History
{
    Calendar calendar{QTimeZone("Europe/Istanbul")};
    QDateTime now{QDate(2026, 5, 20), QTime(18, 30), QTimeZone::utc()};
    QList<MistakeSample> samples;
    QList<DrillPlanner::Candidate> candidates;
    QList<EnglishFirstStats::Event> events;
    QList<QDateTime> checkTimes;

    History()
    {
        // The fixed seed makes runs repeatable. All distributions draw from this one generator, so
        // adding, removing or reordering a draw changes all data generated after it.
        std::mt19937 random(20260520);
        std::uniform_int_distribution<int> second(0, kHistoryDays * 86'400);
        // Both bounds are inclusive, hence the minus one: 12 keys give indexes 0 to 11.
        std::uniform_int_distribution<int> category(0, static_cast<int>(categoryKeys().size()) - 1);
        std::uniform_int_distribution<int> seen(1, 6);
        std::uniform_int_distribution<int> dueDay(-30, 30);
        std::uniform_int_distribution<int> mode(0, 2);
        samples.reserve(kMistakes);
        candidates.reserve(kMistakes);
        for (int k = 0; k < kMistakes; ++k) {
            MistakeSample sample;
            sample.category = categoryKeys().at(category(random));
            sample.date = now.addSecs(-second(random));
            sample.original = QStringLiteral("I go to school yesterday %1").arg(k);
            sample.corrected = QStringLiteral("I went to school yesterday %1").arg(k);
            sample.wrong = QStringLiteral("go");
            sample.fix = QStringLiteral("went");
            sample.count = seen(random);
            samples.append(sample);
            // The offset runs from 30 days back to 30 days ahead, so the candidates mix cards
            // already due with cards due later. Without both kinds, the two BM_DrillPlan cases
            // would not differ in their input.
            const QDateTime due = calendar.startOfDay(calendar.dayOf(now).addDays(dueDay(random)));
            candidates.append(DrillPlanner::Candidate{QString::number(k), sample.category,
                                                      ReviewCard(2.5, 4, 2, 0, due), sample.count});
        }
        events.reserve(kEvents);
        checkTimes.reserve(kEvents);
        // The distribution `mode` yields 0 to 2, matching this array's three entries; change both
        // together.
        const InputMode modes[] = {InputMode::check, InputMode::say, InputMode::mixed};
        for (int k = 0; k < kEvents; ++k) {
            // Dates are drawn independently and appended as they come, so the timed code receives
            // them unsorted.
            const QDateTime date = now.addSecs(-second(random));
            events.append(EnglishFirstStats::Event{date, modes[mode(random)]});
            checkTimes.append(date);
        }
    }
};

// The static is constructed on the first call only. The library may call a benchmark function
// several times while settling its iteration count, and those calls reuse the same object.
const History &history()
{
    static const History shared;
    return shared;
}

void BM_MistakeProfile(benchmark::State &state)
{
    const History &h = history();
    for (auto _ : state) {
        MistakeProfile profile(h.samples, h.now, state.range(0), 5, h.calendar);
        benchmark::DoNotOptimize(profile);
    }
    // Counts every sample handed in per iteration, whatever the argument, so the rates for 7, 14
    // and 30 share one base.
    state.SetItemsProcessed(state.iterations() * kMistakes);
}
BENCHMARK(BM_MistakeProfile)->Arg(7)->Arg(14)->Arg(30)->Unit(benchmark::kMillisecond);

void BM_EnglishFirstStats(benchmark::State &state)
{
    const History &h = history();
    for (auto _ : state) {
        EnglishFirstStats stats(h.events, h.now, h.calendar);
        benchmark::DoNotOptimize(stats);
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_EnglishFirstStats)->Unit(benchmark::kMillisecond);

void BM_Streak(benchmark::State &state)
{
    const History &h = history();
    for (auto _ : state)
        benchmark::DoNotOptimize(EnglishFirstStats::streak(h.checkTimes, h.now, h.calendar));
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_Streak)->Unit(benchmark::kMillisecond);

void BM_CurrentGap(benchmark::State &state)
{
    const History &h = history();
    for (auto _ : state)
        benchmark::DoNotOptimize(DrillPlanner::currentGap(h.samples, h.now, h.calendar));
    state.SetItemsProcessed(state.iterations() * kMistakes);
}
BENCHMARK(BM_CurrentGap)->Unit(benchmark::kMillisecond);

// The whole daily-drill decision: the gap, then a plan of 3 (due only, and practising ahead).
void BM_DrillPlan(benchmark::State &state)
{
    const History &h = history();
    const bool includeNotDue = state.range(0) != 0;
    for (auto _ : state) {
        // The gap is worked out again in each iteration because it belongs to the timed decision;
        // BM_CurrentGap and BM_PlanOnly time the two halves separately.
        const auto gap = DrillPlanner::currentGap(h.samples, h.now, h.calendar);
        benchmark::DoNotOptimize(DrillPlanner::plan(h.candidates, gap, h.now, 3, includeNotDue));
    }
    state.SetItemsProcessed(state.iterations() * kMistakes);
}
BENCHMARK(BM_DrillPlan)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PlanOnly(benchmark::State &state)
{
    const History &h = history();
    // A fixed gap keeps currentGap() out of the measurement. The key is one of the 12 generated
    // categories, so about one candidate in twelve, some 830 of 10,000, carries it.
    const std::optional<QString> gap = QStringLiteral("verb.form");
    for (auto _ : state)
        benchmark::DoNotOptimize(DrillPlanner::plan(h.candidates, gap, h.now, 3, true));
    state.SetItemsProcessed(state.iterations() * kMistakes);
}
BENCHMARK(BM_PlanOnly)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
