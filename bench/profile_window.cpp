// Cost of the profile window's own work on a large history: a year of 10,000 mistakes
// in eight categories and 50,000 check events. Opening the window (the store's first
// read of every record, then the sidebar and the overview), opening it again on a
// context that already holds the records, and switching the period between 7 and 30
// days (the sidebar and the page shown are computed again).
#include "app/services/Preferences.h"
#include "app/store/ModelContainer.h"
#include "app/windows/ProfileViewModel.h"
#include "core/system/Clock.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimeZone>

namespace {

constexpr int kMistakes = 10'000;
constexpr int kEvents = 50'000;
// The LL suffix makes the products below 64-bit: 31,536,000 seconds times n passes the range of a
// 32-bit int from n = 69 on.
constexpr qint64 kYear = 365LL * 86'400;
const Calendar utc{QTimeZone::utc()};
const QDateTime benchNow(QDate(2026, 12, 16), QTime(15, 0), QTimeZone::utc());
const QDateTime yearAgo = benchNow.addSecs(-kYear);
// Indexed by n % 8 below, so the names and that divisor must change together; each name gets 1,250
// of the 10,000 mistakes.
const QStringList categories{"articles", "verb_tense", "prepositions", "word_order",
                             "plurals",  "spelling",   "punctuation",  "word_choice"};
const QStringList apps{"Mail", "Slack", "Notes", "Docs", "Chat", "Browser"};

// "Now" stays put; nothing here waits.
class FixedClock final : public Clock
{
public:
    // A fixed time keeps the 7 and 30 day periods over the same records on every run, whatever the
    // real date is.
    QDateTime now() const override { return benchNow; }
    QCoro::Task<void> sleep(std::chrono::milliseconds, CancellationToken) override { co_return; }
};

struct History
{
    // Must stay declared before path, whose initializer asks it for the file name. The folder is
    // removed when this object is destroyed.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("store.sqlite"));

    History()
    {
        auto container = ModelContainer::open(path);
        ModelContext &context = container->mainContext();
        for (int n = 0; n < kMistakes; ++n) {
            // Multiplying before dividing spreads the records evenly, about 3,154 seconds apart.
            // The last one, n = 9,999, falls some 53 minutes before benchNow, so none lies in the
            // future.
            const QDateTime seen = yearAgo.addSecs(kYear * n / kMistakes);
            auto record = std::make_shared<MistakeRecord>(
                QStringLiteral("We discussed the project report %1 yesterday.").arg(n),
                QStringLiteral("We discussed the project report %1 yesterday.").arg(n),
                Mistake(QStringLiteral("discussed about"), QStringLiteral("discussed"), categories.at(n % 8),
                        QStringLiteral("açıklama"), QStringLiteral("explanation")),
                apps.at(n % 6), n, false, seen, utc);
            // Since 4 divides 8, the count is fixed within a category: "articles" (n % 8 == 0) has
            // 1 on every record, "verb_tense" has 2.
            record->seenCount = 1 + n % 4;
            record->runID = QStringLiteral("run-%1").arg(n);
            context.insert(record);
        }
        for (int n = 0; n < kEvents; ++n) {
            // Events come about 631 seconds apart over the same year; one in five is spoken, which
            // makes 10,000 say and 40,000 check events.
            auto event = std::make_shared<CheckEvent>(yearAgo.addSecs(kYear * n / kEvents),
                                                      n % 5 == 0 ? InputMode::say : InputMode::check, apps.at(n % 6));
            event->original = QStringLiteral("I goed home %1.").arg(n);
            event->corrected = QStringLiteral("I went home %1.").arg(n);
            context.insert(event);
        }
        // Stops the whole process, because timings over a partly written history would look like
        // good results.
        if (!context.save())
            qFatal("the history could not be written");
    }
};

History &history()
{
    static History h;
    return h;
}

Preferences &prefs()
{
    static std::unique_ptr<Preferences> made = Preferences::makeScratchPreferences();
    return *made;
}

void BM_OpenProfileFirstRead(benchmark::State &state)
{
    FixedClock clock;
    for (auto _ : state) {
        // Opening the container stays outside the measured time. A new one is needed for each
        // iteration, since a reused context would already hold the records.
        state.PauseTiming();
        auto container = ModelContainer::open(history().path);
        state.ResumeTiming();
        ProfileViewModel model(container->mainContext(), prefs(), clock, {}, utc);
        benchmark::DoNotOptimize(model.categoryRows().size());
        // Every category has records, so eight rows are expected; another number is reported as an
        // error instead of a time.
        if (model.categoryRows().size() != categories.size())
            state.SkipWithError("the history is incomplete");
        state.PauseTiming();
        container.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenProfileFirstRead)->Unit(benchmark::kMillisecond);

void BM_OpenProfileWarmContext(benchmark::State &state)
{
    FixedClock clock;
    // Shared by all iterations. The model built and dropped on the next line reads the records
    // into this context before timing starts.
    auto container = ModelContainer::open(history().path);
    { ProfileViewModel first(container->mainContext(), prefs(), clock, {}, utc); }
    for (auto _ : state) {
        ProfileViewModel model(container->mainContext(), prefs(), clock, {}, utc);
        benchmark::DoNotOptimize(model.categoryRows().size());
    }
}
BENCHMARK(BM_OpenProfileWarmContext)->Unit(benchmark::kMillisecond);

// One switch per iteration, alternating 7 and 30 days, on the page named by the argument.
void BM_SwitchPeriod(benchmark::State &state, const char *page)
{
    FixedClock clock;
    auto container = ModelContainer::open(history().path);
    ProfileViewModel model(container->mainContext(), prefs(), clock, {}, utc);
    model.select(QString::fromLatin1(page));
    int days = 7;
    for (auto _ : state) {
        // At this density 7 days hold about 192 mistakes and 30 days about 822, so the reported
        // time is an average over a small and a larger period.
        model.setWindowDays(days);
        days = days == 7 ? 30 : 7;
        benchmark::DoNotOptimize(model.categoryRows().size());
    }
}
BENCHMARK_CAPTURE(BM_SwitchPeriod, overview, "overview")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SwitchPeriod, category, "category:articles")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SwitchPeriod, today, "today")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The settings of this run live in a scratch folder.
    QTemporaryDir config;
    // Both variables must be set before the application object exists, because Qt picks its
    // platform plugin while constructing it. "offscreen" lets the run work without a display.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Writes the store now, so that the cost of building it falls in no benchmark.
    history();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
