// The panel's models with a 1 MB selection, English or mixed with Turkish: the text
// goes through the correction run (its language worked out first), the answer through
// the word difference, and the panel's view models take every change, their texts read
// as the views read them. With AI on, a scripted service answers with the English part,
// one word in ten changed, and the run is followed to the marked answer. With AI off,
// the offline client works out its answer and streams it at the program's pace (a
// word at a time for a short answer, in about a second and a half whatever its length),
// and the run is followed until its first words have shown or a short answer is marked. A timer that should fire every 5 ms records the longest time the
// event loop was kept from it. The QML views are not rendered here; they receive at most
// a bounded text.
#include "app/panel/BottomBarModel.h"
#include "app/panel/PanelInputModel.h"
#include "app/panel/PanelSessionAdapter.h"
#include "app/panel/PanelViewModel.h"
#include "app/panel/ResultViewModel.h"
#include "app/platform/fake/FakeClipboard.h"
#include "core/client/FakeAPIClient.h"
#include "core/text/LanguageDetector.h"
#include "bench/EventLoopBlocks.h"
#include "tests/app/session/SessionFixture.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTimer>

namespace {

enum Kind { english = 0, mixed = 1 };
enum Service { aiOn = 0, aiOff = 1 };

// The offline client's pause before each streamed word, as in the program.
constexpr std::chrono::milliseconds offlineLatency{28};
// With AI off, the run is followed until this many words have streamed.
constexpr int offlineWords = 20;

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
    const Service service = Service(state.range(2));
    const QString answer = corrected(text);
    double longestStall = 0;
    double untilEnd = 0;
    for (auto _ : state) {
        std::shared_ptr<FexloAPI> offline;
        if (service == aiOff)
            offline = std::make_shared<FakeAPIClient>(offlineLatency, true, Clock::system());
        SessionFixture f(service == aiOff ? 0 : 1, offline);
        if (service == aiOn)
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
        int streamedWords = 0;
        QObject::connect(f.session.get(), &CorrectionSession::streamedChanged, [&] { ++streamedWords; });

        EventLoopBlocks blocks;
        blocks.start();
        QTimer::singleShot(0, [&] {
            input.editText(text);
            input.submitText();
        });
        const bool ended = AsyncTest::waitUntil(
            [&] {
                const bool marked = f.session->phase() == CorrectionPhase::done()
                    && f.session->diffState() != AnswerDiff::State::computing && !result.correctedRichText().isEmpty();
                return marked || (service == aiOff && streamedWords >= offlineWords);
            },
            std::chrono::seconds(60));
        untilEnd = blocks.finish();
        if (!ended) {
            state.SkipWithError("the run did not get far enough within a minute");
            return;
        }
        longestStall = blocks.longestMs();
        state.counters["diff_state"] = double(int(f.session->diffState()));
        state.counters["mixed_mode"] = double(f.session->mode() == InputMode::mixed);
        state.counters["shown_chars"] = double(f.session->phase() == CorrectionPhase::done()
                                                   ? result.correctedRichText().size()
                                                   : f.session->streamed().size());
    }
    state.counters["chars"] = double(text.size());
    state.counters["longest_stall_ms"] = longestStall;
    // Until the marked answer, or the first words of a long one with AI off.
    state.counters["until_end_ms"] = untilEnd;
}

} // namespace

BENCHMARK(largeSelection)
    ->ArgNames({"english0_mixed1", "chars", "ai_on0_off1"})
    ->Args({english, 1 << 20, aiOn})
    ->Args({mixed, 1 << 20, aiOn})
    ->Args({english, 1 << 20, aiOff})
    ->Args({mixed, 1 << 20, aiOff})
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
