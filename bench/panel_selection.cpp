// The panel's models with a 1 MB selection: the text goes through the correction run,
// the answer (one word in ten changed) through the word difference, and the panel's
// view models take every change. A timer that should fire every 5 ms records the
// longest time the event loop was kept from it, from the fix to the marked answer.
// The QML views are not rendered here; they receive at most a bounded text.
#include "app/panel/BottomBarModel.h"
#include "app/panel/PanelInputModel.h"
#include "app/panel/PanelSessionAdapter.h"
#include "app/panel/PanelViewModel.h"
#include "app/panel/ResultViewModel.h"
#include "app/platform/fake/FakeClipboard.h"
#include "tests/app/session/SessionFixture.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

namespace {

std::pair<QString, QString> selection(qsizetype bytes)
{
    QString text;
    QString corrected;
    for (int k = 0; text.size() < bytes; ++k) {
        const QString word = QStringLiteral("word%1").arg(k % 5000);
        text += word + u' ';
        corrected += (k % 10 == 5 ? word + QStringLiteral("ed") : word) + u' ';
    }
    return {text.trimmed(), corrected.trimmed()};
}

void largeSelection(benchmark::State &state)
{
    const auto [text, corrected] = selection(qsizetype(state.range(0)));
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
        script.events = {StreamEvent::delta(corrected), StreamEvent::result(makeAnswer(corrected)),
                         StreamEvent::done(10, 5, QStringLiteral("run-1"))};
        f.liveAPI->scripts.push_back(script);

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
        state.counters["shown_chars"] = double(result.correctedRichText().size());
    }
    state.counters["longest_stall_ms"] = longestStall;
    state.counters["until_marked_ms"] = untilMarked;
}

} // namespace

BENCHMARK(largeSelection)->Arg(1 << 20)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
