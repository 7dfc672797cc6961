// The panel's cost per opening against the size of the stored history: the whole panel,
// drawn offscreen with the software renderer, over a store holding no checks, 300 short
// ones, or 30 checks of 20,000 words each, all of the last days. An opening is what the
// check shortcut sets off: the session reset over a source application and the panel
// shown, the text typed and fixed by a loopback-like scripted service, the run recorded
// into the store as the program records it, 100 ms of the finished answer on screen, and
// the panel closed. The figures are the main thread's CPU time per opening and the
// longest time the event loop was kept from a 5 ms timer from the answer's result to
// those 100 ms later: its median over the openings of the row, and the worst opening
// (which a busy machine's scheduler may lengthen). An opening should cost the same
// whatever the history holds.
#include "app/panel/CorrectionPanel.h"
#include "app/panel/PanelController.h"
#include "app/panel/PanelInputModel.h"
#include "app/panel/PanelSurface.h"
#include "app/panel/QuickPanelSurface.h"
#include "app/platform/fake/FakeClipboard.h"
#include "app/session/SessionRecording.h"
#include "app/store/CheckEvent.h"
#include "app/store/ModelContainer.h"
#include "app/store/ModelContext.h"
#include "bench/EventLoopBlocks.h"
#include "tests/app/session/SessionFixture.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <ctime>
#include <vector>

// The panel's views are in the application's static QML plugin.
Q_IMPORT_QML_PLUGIN(FexloPlugin)

namespace {

// How long the finished answer is watched before the panel closes.
constexpr int answerShownMs = 100;

// `words` words of a plain English text.
QString longText(int words)
{
    QString text;
    text.reserve(qsizetype(words) * 7);
    for (int k = 0; k < words; ++k) {
        text += QStringLiteral("word%1").arg(k % 97);
        text += k % 12 == 11 ? QStringLiteral(". ") : QStringLiteral(" ");
    }
    return text.trimmed();
}

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Panel
{
    SessionFixture f;
    FakeClipboard clipboard;
    std::unique_ptr<ModelContainer> store = makeModelContainer(true);
    QQmlEngine engine;
    std::unique_ptr<CorrectionPanel> panel;

    Panel(int checks, int words)
    {
        f.goLive();
        ModelContext &context = store->mainContext();
        const QString stored = longText(words);
        for (int k = 0; k < checks; ++k) {
            auto event = std::make_shared<CheckEvent>(f.clock.now().addSecs(-3600 * (k + 1)), InputMode::check,
                                                      QStringLiteral("Mail"));
            event->original = stored;
            event->corrected = stored;
            context.insert(event);
        }
        context.save();
        f.recordInStore = [this](CorrectionSession &session, const CorrectionResult &result,
                                 std::optional<qint64> id) {
            return recordSessionResult(session, result, id, store->mainContext(), f.clock.now());
        };
        engine.addImportPath(QStringLiteral("qrc:/"));
        PanelSessionAdapter::Services services;
        services.clipboard = &clipboard;
        services.clock = &f.clock;
        services.store = store.get();
        services.replace = [](QString, std::optional<SourceContext>) -> QCoro::Task<ReplaceOutcome> {
            co_return ReplaceOutcome::pasted;
        };
        panel = std::make_unique<CorrectionPanel>(engine, *f.session, *f.prefs, f.clock, std::move(services),
                                                  std::make_shared<QtPanelScreens>());
        panel->controller().warmUp();
    }

    // One opening; the longest block at the answer's end, or nothing when it failed.
    std::optional<double> open(QString &error)
    {
        const SourceContext editor{QStringLiteral("Editor"), QStringLiteral("org.example.editor"), 42, true};
        f.session->reset(editor);
        panel->controller().show();
        if (!QTest::qWaitForWindowExposed(panel->controller().surface()->quickWindow())) {
            error = QStringLiteral("the panel was not shown");
            return std::nullopt;
        }
        panel->inputModel().editText(QStringLiteral("I goed home."));
        panel->inputModel().submitText();
        if (f.liveAPI->calls.isEmpty()) {
            error = QStringLiteral("no run started");
            return std::nullopt;
        }
        auto producer = f.liveAPI->calls.last().producer;
        const QString fix = QStringLiteral("I went home.");
        producer.yield(StreamEvent::delta(fix));
        QTest::qWait(20);
        EventLoopBlocks blocks;
        blocks.start();
        producer.yield(StreamEvent::result(makeAnswer(fix)));
        producer.yield(StreamEvent::done(10, 5, QStringLiteral("run-1")));
        producer.finish();
        const bool ended = f.waitForEnd();
        QTest::qWait(answerShownMs);
        blocks.finish(std::chrono::milliseconds(answerShownMs));
        panel->controller().close();
        SessionFixture::settle();
        f.liveAPI->calls.clear();
        // A minute passes between openings: the ages shown move on.
        f.clock.advance(std::chrono::minutes(1));
        if (!ended) {
            error = QStringLiteral("the run did not end");
            return std::nullopt;
        }
        return blocks.longestMs();
    }
};

void panelOpening(benchmark::State &state)
{
    Panel p(int(state.range(0)), int(state.range(1)));
    QString error;
    // What the first opening of a process pays once (the views' types, the fonts) is
    // left out.
    if (!p.open(error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    double cpu = 0;
    std::vector<double> blocks;
    for (auto _ : state) {
        const double start = threadCpuMs();
        const std::optional<double> block = p.open(error);
        cpu += threadCpuMs() - start;
        if (!block) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        blocks.push_back(*block);
    }
    std::sort(blocks.begin(), blocks.end());
    state.counters["cpu_ms_per_opening"] = cpu / double(state.iterations());
    state.counters["answer_end_block_median_ms"] = blocks[blocks.size() / 2];
    state.counters["answer_end_block_max_ms"] = blocks.back();
}

} // namespace

BENCHMARK(panelOpening)
    ->ArgNames({"checks", "words"})
    ->Args({0, 0})
    ->Args({300, 12})
    ->Args({30, 20000})
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
