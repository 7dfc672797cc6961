// The whole panel, drawn offscreen with the software renderer, while an answer streams
// in 20-character pieces as a fast loopback service sends them: every millisecond a
// burst of 50 pieces (1,000 characters) arrives, then the result ends the stream. A
// timer that should fire every 5 ms records the longest time the event loop was kept
// from it, in all and while the answer streams; the main thread's CPU time covers the
// stream from its first piece to the finished answer on screen.
#include "app/panel/CorrectionPanel.h"
#include "app/panel/PanelController.h"
#include "app/panel/PanelInputModel.h"
#include "app/panel/PanelSurface.h"
#include "app/panel/QuickPanelSurface.h"
#include "app/platform/fake/FakeClipboard.h"
#include "tests/app/session/SessionFixture.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <ctime>

// The panel's views are in the application's static QML plugin.
Q_IMPORT_QML_PLUGIN(FexloPlugin)

namespace {

constexpr qsizetype pieceChars = 20;
constexpr int piecesPerBurst = 50;

// Ordinary prose: sentences of varied words, a paragraph break now and then.
QString answerOf(qsizetype chars)
{
    static const QStringList words{
        QStringLiteral("yesterday"), QStringLiteral("we"),     QStringLiteral("went"),    QStringLiteral("to"),
        QStringLiteral("the"),       QStringLiteral("market"), QStringLiteral("with"),    QStringLiteral("my"),
        QStringLiteral("sister"),    QStringLiteral("and"),    QStringLiteral("bought"),  QStringLiteral("fresh"),
        QStringLiteral("bread"),     QStringLiteral("because"), QStringLiteral("it"),     QStringLiteral("was"),
        QStringLiteral("cheaper"),   QStringLiteral("than"),   QStringLiteral("usual"),   QStringLiteral("today")};
    QString text;
    text.reserve(chars + 16);
    for (int k = 0; text.size() < chars; ++k) {
        text += words.at((k * 7 + k / 20) % words.size());
        text += k % 120 == 119 ? QStringLiteral(".\n\n") : k % 12 == 11 ? QStringLiteral(". ") : QStringLiteral(" ");
    }
    return text.left(chars);
}

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void streamedAnswer(benchmark::State &state)
{
    const QString answer = answerOf(qsizetype(state.range(0)));
    double longestBlock = 0;
    // Only while the answer streams: the finished answer's own view is not counted.
    double longestStreamingBlock = 0;
    double mainThread = 0;
    double wall = 0;
    for (auto _ : state) {
        SessionFixture f;
        f.goLive();
        FakeClipboard clipboard;
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        PanelSessionAdapter::Services services;
        services.clipboard = &clipboard;
        services.clock = &f.clock;
        services.closePanel = [] {};
        services.replace = [](QString, std::optional<SourceContext>) -> QCoro::Task<ReplaceOutcome> {
            co_return ReplaceOutcome::pasted;
        };
        CorrectionPanel panel(engine, *f.session, *f.prefs, f.clock, std::move(services),
                              std::make_shared<QtPanelScreens>());
        f.session->reset(std::nullopt);
        panel.controller().show();
        if (!QTest::qWaitForWindowExposed(panel.controller().surface()->quickWindow())) {
            state.SkipWithError("the panel was not shown");
            return;
        }
        panel.inputModel().editText(QStringLiteral("yesterday we goed to the market"));
        panel.inputModel().submitText();
        if (f.liveAPI->calls.isEmpty()) {
            state.SkipWithError("no run started");
            return;
        }
        auto producer = f.liveAPI->calls.last().producer;

        QElapsedTimer clock;
        qint64 lastTick = 0;
        qint64 block = 0;
        qint64 streamingBlock = 0;
        QTimer ticks;
        ticks.setInterval(5);
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            block = std::max(block, now - lastTick);
            if (f.session->phase() == CorrectionPhase::streaming())
                streamingBlock = std::max(streamingBlock, now - lastTick);
            lastTick = now;
        });
        qsizetype sent = 0;
        QTimer bursts;
        bursts.setInterval(1);
        QObject::connect(&bursts, &QTimer::timeout, [&] {
            for (int k = 0; k < piecesPerBurst && sent < answer.size(); ++k, sent += pieceChars)
                producer.yield(StreamEvent::delta(answer.mid(sent, pieceChars)));
            if (sent >= answer.size()) {
                bursts.stop();
                producer.yield(StreamEvent::result(makeAnswer(answer)));
                producer.yield(StreamEvent::done(10, 5, QStringLiteral("run-1")));
                producer.finish();
            }
        });
        const double cpuStart = threadCpuMs();
        clock.start();
        ticks.start();
        bursts.start();
        const bool ended = AsyncTest::waitUntil([&] { return f.session->phase() == CorrectionPhase::done(); },
                                                std::chrono::minutes(10));
        // The finished answer's frame counts too.
        QTest::qWait(50);
        const qint64 end = clock.nsecsElapsed();
        block = std::max(block, end - lastTick - 50'000'000);
        mainThread = threadCpuMs() - cpuStart;
        wall = double(end) / 1e6;
        if (!ended) {
            state.SkipWithError("the stream did not end within ten minutes");
            return;
        }
        longestBlock = double(block) / 1e6;
        longestStreamingBlock = double(streamingBlock) / 1e6;
    }
    state.counters["chars"] = double(answer.size());
    state.counters["longest_block_ms"] = longestBlock;
    state.counters["streaming_block_ms"] = longestStreamingBlock;
    state.counters["main_thread_ms"] = mainThread;
    state.counters["wall_ms"] = wall;
}

} // namespace

BENCHMARK(streamedAnswer)
    ->ArgNames({"chars"})
    ->Arg(5'000)
    ->Arg(20'000)
    ->Arg(100'000)
    ->Iterations(1)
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
