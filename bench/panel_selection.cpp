// The panel's models with a 1 MB selection, English or mixed with Turkish: the text
// goes through the correction run (its language worked out first), the answer (one word
// in ten of the English changed) through the word difference, and the panel's view
// models take every change, their texts read as the views read them. A timer that should
// fire every 5 ms records the longest time the event loop was kept from it, from the fix
// to the marked answer. The QML views are not rendered here; they receive at most a
// bounded text.
#include "app/panel/BottomBarModel.h"
#include "app/panel/PanelInputModel.h"
#include "app/panel/PanelSessionAdapter.h"
#include "app/panel/PanelViewModel.h"
#include "app/panel/ResultViewModel.h"
#include "app/platform/fake/FakeClipboard.h"
#include "core/text/LanguageDetector.h"
#include "tests/app/session/SessionFixture.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

namespace {

enum Kind { english = 0, mixed = 1 };

// Sentences of ten varied words; in the mixed text each is followed by a Turkish one.
QString selection(Kind kind, qsizetype chars)
{
    const QString turkish = QStringLiteral("Yani demek istediğim şey bu, yarın konuşuruz. ");
    QString text;
    for (int k = 0; text.size() < chars; ++k) {
        text += QStringLiteral("word%1").arg(k % 5000);
        text += k % 10 == 9 ? QStringLiteral(". ") : QStringLiteral(" ");
        if (kind == mixed && k % 10 == 9)
            text += turkish;
    }
    return text.trimmed();
}

// The service's answer: the English part with one word in ten changed.
QString corrected(const QString &text)
{
    const LanguageDetector::Split split = LanguageDetector::detect(text);
    QStringList words = split.english.split(u' ');
    for (qsizetype k = 5; k < words.size(); k += 10)
        words[k] += QStringLiteral("ed");
    return words.join(u' ');
}

void largeSelection(benchmark::State &state)
{
    const QString text = selection(Kind(state.range(0)), qsizetype(state.range(1)));
    const QString answer = corrected(text);
    double longestStall = 0;
    double untilMarked = 0;
    for (auto _ : state) {
        SessionFixture f;
        f.goLive();
        FakeClipboard clipboard;
        PanelViewModel panel;
        ResultViewModel result{nullptr};
        PanelInputModel input;
        BottomBarModel bar;
        PanelSessionAdapter::Services services;
        services.clipboard = &clipboard;
        services.clock = &f.clock;
        services.closePanel = [] {};
        PanelSessionAdapter adapter(*f.session, *f.prefs, PanelSessionAdapter::Views{&panel, &result, &input, &bar},
                                    std::move(services));
        TestAPI::Script script;
        script.events = {StreamEvent::delta(answer), StreamEvent::result(makeAnswer(answer)),
                         StreamEvent::done(10, 5, QStringLiteral("run-1"))};
        f.liveAPI->scripts.push_back(script);

        // What the views read at each change.
        QObject::connect(&input, &PanelInputModel::changed, [&] {
            benchmark::DoNotOptimize(input.modeBadge());
            benchmark::DoNotOptimize(input.placeholder());
            benchmark::DoNotOptimize(input.loaderLabel());
        });

        QElapsedTimer clock;
        qint64 lastTick = 0;
        qint64 stall = 0;
        QTimer ticks;
        ticks.setInterval(5);
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            stall = std::max(stall, now - lastTick);
            lastTick = now;
        });
        clock.start();
        ticks.start();
        QTimer::singleShot(0, [&] {
            input.editText(text);
            input.submitText();
        });
        const bool marked = AsyncTest::waitUntil(
            [&] {
                return f.session->phase() == CorrectionPhase::done() && f.session->diffState() != AnswerDiff::State::computing
                    && !result.correctedRichText().isEmpty();
            },
            std::chrono::seconds(60));
        untilMarked = double(clock.nsecsElapsed()) / 1e6;
        // The last stretch, from the last tick to the end, counts as well.
        stall = std::max(stall, clock.nsecsElapsed() - lastTick);
        if (!marked) {
            state.SkipWithError("the answer was not marked within a minute");
            return;
        }
        longestStall = double(stall) / 1e6;
        state.counters["diff_state"] = double(int(f.session->diffState()));
        state.counters["mixed_mode"] = double(f.session->mode() == InputMode::mixed);
        state.counters["shown_chars"] = double(result.correctedRichText().size());
    }
    state.counters["chars"] = double(text.size());
    state.counters["longest_stall_ms"] = longestStall;
    state.counters["until_marked_ms"] = untilMarked;
}

} // namespace

BENCHMARK(largeSelection)
    ->ArgNames({"english0_mixed1", "chars"})
    ->Args({english, 1 << 20})
    ->Args({mixed, 1 << 20})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
