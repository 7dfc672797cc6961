// The whole panel, drawn offscreen with the software renderer, while an answer streams
// in 20-character pieces as a fast loopback service sends them: every millisecond a
// burst of 50 pieces (1,000 characters) arrives, then the result ends the stream. A
// timer that should fire every 5 ms records the longest time the event loop was kept
// from it, in all and while the answer streams; the main thread's CPU time covers the
// stream from its first piece to the finished answer on screen (300 ms of it, in which
// the result view lays out a long text a piece a frame). A 500-character answer gives
// the floor: what any answer costs. A single long word (a pasted blob, a long address)
// streams the same way. A paced answer, 4,000 characters of one paragraph in 200 pieces
// 32 ms apart as a real service sends them, gives the share of a core that streaming
// costs (the process's CPU time over the wall time, from the first piece to the result).
// The long word (and long prose to compare) again with Escape pressed 1 s after the first
// piece: how long after that moment the panel is hidden, as the user waits for it.
// Ordinary answers of 50 and 2,500 words, streamed at a service's pace into a panel warmed
// up as the program warms it at start, give the longest block once the answer has ended
// (the finished answer shown): what finishing an answer costs the event loop.
// Hostile streams come through the live client from a loopback service in threads of its
// own that sends as fast as the client reads: 200,000 one-character deltas, and 400 MiB of
// 4,000-character deltas (cut by the client at its bound for a whole answer). Either
// Escape is pressed 300 ms after the check starts, and the rows give how long after that
// the panel is hidden and whether the answer was still streaming then; or the run goes to
// its end with the panel open, and the rows give the resident size before the check, at
// the peak and after the run (peak memory is per process: run one row per process, e.g.
// --benchmark_filter='hostileStreamMemory/oversized:1').
#include "app/panel/CorrectionPanel.h"
#include "app/panel/PanelController.h"
#include "app/panel/PanelInputModel.h"
#include "app/panel/PanelSurface.h"
#include "app/panel/QuickPanelSurface.h"
#include "app/platform/fake/FakeClipboard.h"
#include "bench/EventLoopBlocks.h"
#include "bench/LoopbackStreamService.h"
#include "bench/ProcessMemory.h"
#include "core/client/FakeAPIClient.h"
#include "core/client/HttpSession.h"
#include "core/client/LiveAPIClient.h"
#include "tests/app/session/SessionFixture.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest/QTest>

#include <ctime>
#include <optional>

// The panel's views are in the application's static QML plugin.
Q_IMPORT_QML_PLUGIN(FexloPlugin)

namespace {

constexpr qsizetype pieceChars = 20;
constexpr int piecesPerBurst = 50;
// How long the finished answer is watched after the run ends.
constexpr int settleMs = 300;

enum class Text { prose, paragraph, word };

// Ordinary prose: sentences of varied words, a paragraph break now and then (or none: one
// paragraph); or one word without spaces.
QString answerOf(qsizetype chars, Text kind = Text::prose)
{
    if (kind == Text::word) {
        QString word;
        word.reserve(chars);
        for (qsizetype k = 0; k < chars; ++k)
            word += QChar(char16_t(u'a' + (k * 7 + k / 26) % 26));
        return word;
    }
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
        text += k % 120 == 119 && kind == Text::prose ? QStringLiteral(".\n\n") : k % 12 == 11 ? QStringLiteral(". ") : QStringLiteral(" ");
    }
    return text.left(chars);
}

double cpuMs(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// How the pieces arrive: `perBurst` pieces every `intervalMs`.
struct Pace
{
    int intervalMs = 1;
    int perBurst = piecesPerBurst;
};

constexpr int escapeAtMs = 1'000;

// How one answer is streamed: into a panel warmed up as at start, or with Escape pressed
// 1 s after the first piece.
struct Run
{
    bool warmedUp = false;
    bool escape = false;
};

// An ordinary answer of `count` words.
QString wordsOf(int count)
{
    QStringList words = answerOf(qsizetype(count) * 16).split(u' ', Qt::SkipEmptyParts);
    words.resize(count);
    return words.join(u' ');
}

struct Figures
{
    double longestBlock = 0;
    // Only while the answer streams.
    double streamingBlock = 0;
    // Only once the answer has ended.
    double endingBlock = 0;
    double mainThread = 0;
    double wall = 0;
    // The process's CPU time and the wall time from the first piece to the result.
    double streamingCpu = 0;
    double streamingWall = 0;
    // From the Escape's moment to the panel hidden; when Escape was pressed.
    double escapeToHidden = 0;
};

// One answer streamed into a fresh panel; nothing when it could not be measured.
std::optional<Figures> streamOnce(const QString &answer, Pace pace, QString &error, Run run = {})
{
    SessionFixture f;
    f.goLive();
    FakeClipboard clipboard;
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    PanelSessionAdapter::Services services;
    services.clipboard = &clipboard;
    services.clock = &f.clock;
    // The panel stays open unless the run presses Escape; then it closes as the program's does.
    if (!run.escape)
        services.closePanel = [] {};
    services.replace = [](QString, std::optional<SourceContext>) -> QCoro::Task<ReplaceOutcome> {
        co_return ReplaceOutcome::pasted;
    };
    CorrectionPanel panel(engine, *f.session, *f.prefs, f.clock, std::move(services),
                          std::make_shared<QtPanelScreens>());
    if (run.warmedUp)
        panel.controller().warmUp();
    f.session->reset(std::nullopt);
    panel.controller().show();
    if (!QTest::qWaitForWindowExposed(panel.controller().surface()->quickWindow())) {
        error = QStringLiteral("the panel was not shown");
        return std::nullopt;
    }
    panel.inputModel().editText(QStringLiteral("yesterday we goed to the market"));
    panel.inputModel().submitText();
    if (f.liveAPI->calls.isEmpty()) {
        error = QStringLiteral("no run started");
        return std::nullopt;
    }
    auto producer = f.liveAPI->calls.last().producer;

    EventLoopBlocks blocks([&] { return f.session->phase() == CorrectionPhase::streaming(); });
    EventLoopBlocks ending([&] { return f.session->phase() == CorrectionPhase::done(); });
    qsizetype sent = 0;
    QTimer bursts;
    bursts.setInterval(pace.intervalMs);
    QElapsedTimer wall;
    double processCpuStart = 0;
    Figures figures;
    QObject::connect(&bursts, &QTimer::timeout, [&] {
        for (int k = 0; k < pace.perBurst && sent < answer.size(); ++k, sent += pieceChars)
            producer.yield(StreamEvent::delta(answer.mid(sent, pieceChars)));
        if (sent >= answer.size()) {
            bursts.stop();
            figures.streamingCpu = cpuMs(CLOCK_PROCESS_CPUTIME_ID) - processCpuStart;
            figures.streamingWall = double(wall.nsecsElapsed()) / 1e6;
            producer.yield(StreamEvent::result(makeAnswer(answer)));
            producer.yield(StreamEvent::done(10, 5, QStringLiteral("run-1")));
            producer.finish();
        }
    });
    // The key goes through the window as a user's would; a timer due at 1 s fires only
    // when the event loop gets to it, so a blocked loop shows in the figure.
    QQuickWindow *window = panel.controller().surface()->quickWindow();
    std::optional<double> hiddenAt;
    QTimer escapeKey;
    escapeKey.setSingleShot(true);
    escapeKey.setTimerType(Qt::PreciseTimer); // a coarse one may fire 50 ms early
    escapeKey.setInterval(escapeAtMs);
    QObject::connect(&escapeKey, &QTimer::timeout, [&] { QTest::keyClick(window, Qt::Key_Escape); });
    QTimer hiddenWatch;
    hiddenWatch.setInterval(1);
    hiddenWatch.setTimerType(Qt::PreciseTimer);
    QObject::connect(&hiddenWatch, &QTimer::timeout, [&] {
        if (!hiddenAt && !panel.controller().isVisible())
            hiddenAt = double(wall.nsecsElapsed()) / 1e6;
    });
    const double cpuStart = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    processCpuStart = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
    wall.start();
    blocks.start();
    ending.start();
    bursts.start();
    if (run.escape) {
        escapeKey.start();
        hiddenWatch.start();
        const bool hidden = AsyncTest::waitUntil([&] { return hiddenAt.has_value(); }, std::chrono::minutes(10));
        blocks.finish();
        if (!hidden) {
            error = QStringLiteral("Escape did not hide the panel within ten minutes");
            return std::nullopt;
        }
        figures.escapeToHidden = *hiddenAt - escapeAtMs;
        figures.longestBlock = blocks.longestMs();
        figures.streamingBlock = blocks.longestDuringMs();
        return figures;
    }
    // Waits in an event loop of its own: a wait that polls would count its own turns as
    // the panel's CPU time, and one that sleeps between turns as the panel's blocks.
    const auto done = [&] { return f.session->phase() == CorrectionPhase::done(); };
    {
        QEventLoop loop;
        QObject::connect(f.session.get(), &CorrectionSession::phaseChanged, &loop, [&] {
            if (done())
                loop.quit();
        });
        QTimer::singleShot(std::chrono::minutes(10), &loop, &QEventLoop::quit);
        if (!done())
            loop.exec();
    }
    const bool ended = done();
    // The finished answer's first frames count too: the result view shows a long text
    // a piece a frame.
    {
        QEventLoop loop;
        QTimer::singleShot(settleMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    figures.wall = blocks.finish(std::chrono::milliseconds(settleMs));
    ending.finish(std::chrono::milliseconds(settleMs));
    figures.mainThread = cpuMs(CLOCK_THREAD_CPUTIME_ID) - cpuStart;
    if (!ended) {
        error = QStringLiteral("the stream did not end within ten minutes");
        return std::nullopt;
    }
    figures.longestBlock = blocks.longestMs();
    figures.streamingBlock = blocks.longestDuringMs();
    figures.endingBlock = ending.longestDuringMs();
    return figures;
}

void measure(benchmark::State &state, const QString &answer, Pace pace, Run run = {})
{
    // What the first panel of a process pays once (the views' types, the fonts) is
    // left out: a short answer streams first, unmeasured.
    static const bool warmedUp = [] {
        QString error;
        return streamOnce(answerOf(2'000), {}, error).has_value();
    }();
    Q_UNUSED(warmedUp)
    Figures figures;
    for (auto _ : state) {
        QString error;
        const std::optional<Figures> measured = streamOnce(answer, pace, error, run);
        if (!measured) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        figures = *measured;
    }
    state.counters["chars"] = double(answer.size());
    state.counters["longest_block_ms"] = figures.longestBlock;
    state.counters["streaming_block_ms"] = figures.streamingBlock;
    if (run.escape) {
        state.counters["escape_to_hidden_ms"] = figures.escapeToHidden;
        return;
    }
    state.counters["ending_block_ms"] = figures.endingBlock;
    state.counters["main_thread_ms"] = figures.mainThread;
    state.counters["wall_ms"] = figures.wall;
    state.counters["streaming_cpu_share"] = figures.streamingWall > 0 ? figures.streamingCpu / figures.streamingWall : 0;
}

void streamedAnswer(benchmark::State &state)
{
    measure(state, answerOf(qsizetype(state.range(0))), {});
}

void streamedLongWord(benchmark::State &state)
{
    measure(state, answerOf(qsizetype(state.range(0)), Text::word), {});
}

// Prose or (word = 1) one long word.
void escapeAfterOneSecond(benchmark::State &state)
{
    measure(state, answerOf(qsizetype(state.range(0)), state.range(1) != 0 ? Text::word : Text::prose), {}, Run{.escape = true});
}

void pacedParagraph(benchmark::State &state)
{
    measure(state, answerOf(qsizetype(state.range(0)), Text::paragraph), {32, 1});
}

// 20 characters every 32 ms, as a service sends them; ten times that for the long answer,
// which would otherwise take half a minute.
void finishedAnswer(benchmark::State &state)
{
    const int words = int(state.range(0));
    measure(state, wordsOf(words), {32, words > 500 ? 10 : 1}, Run{.warmedUp = true});
    state.counters["words"] = words;
}

// How a hostile service streams: many tiny events, or far more than a whole answer may
// hold in events of a few thousand characters.
enum class Hostile { tinyEvents, oversized };

constexpr int hostileEscapeMs = 300;

QByteArray deltaEvent(qsizetype chars)
{
    return "event: delta\ndata: {\"text\":\"" + QByteArray(chars, 'a') + "\"}\n\n";
}

struct HostileFigures
{
    double escapeToHidden = 0;
    bool streamingAtEscape = false;
    double longestBlock = 0;
    double residentBefore = 0;
    double residentAfter = 0;
};

std::optional<HostileFigures> hostileOnce(Hostile kind, bool escape, QString &error)
{
    LoopbackStreamService service(kind == Hostile::tinyEvents ? deltaEvent(1) : deltaEvent(4'000),
                                  kind == Hostile::tinyEvents ? 200'000 : (qsizetype(400) << 20) / 4'031);
    TempSettings settings;
    FakeClock clock;
    HttpSession network;
    Preferences prefs(SettingsValues::openDomain(QStringLiteral("hostile-stream")), [] { return QStringList(); });
    prefs.setAiConsentVersion(1);
    prefs.setBaseURL(service.baseUrl().toString());
    APIRouter::Backends backends;
    backends.clock = &clock;
    backends.makeLive = [&network](const QUrl &base, const QString &userID) {
        return std::make_shared<LiveAPIClient>(base, userID, &network);
    };
    backends.makeOffline = [] { return std::make_shared<FakeAPIClient>(std::chrono::milliseconds(0), true, Clock::system()); };
    APIRouter router(prefs, std::move(backends));
    CorrectionSession session(router, prefs, [](CorrectionSession &, const CorrectionResult &, std::optional<qint64>) {
        return qint64(1);
    });
    FakeClipboard clipboard;
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    PanelSessionAdapter::Services services;
    services.clipboard = &clipboard;
    services.clock = &clock;
    if (!escape)
        services.closePanel = [] {};
    services.replace = [](QString, std::optional<SourceContext>) -> QCoro::Task<ReplaceOutcome> {
        co_return ReplaceOutcome::pasted;
    };
    CorrectionPanel panel(engine, session, prefs, clock, std::move(services), std::make_shared<QtPanelScreens>());
    session.reset(std::nullopt);
    panel.controller().show();
    QQuickWindow *window = panel.controller().surface()->quickWindow();
    if (!QTest::qWaitForWindowExposed(window)) {
        error = QStringLiteral("the panel was not shown");
        return std::nullopt;
    }
    HostileFigures figures;
    EventLoopBlocks blocks;
    QElapsedTimer wall;
    std::optional<double> hiddenAt;
    QTimer escapeKey;
    escapeKey.setSingleShot(true);
    escapeKey.setTimerType(Qt::PreciseTimer);
    escapeKey.setInterval(hostileEscapeMs);
    QObject::connect(&escapeKey, &QTimer::timeout, [&] {
        figures.streamingAtEscape = session.phase() == CorrectionPhase::streaming();
        QTest::keyClick(window, Qt::Key_Escape);
    });
    QTimer hiddenWatch;
    hiddenWatch.setInterval(1);
    hiddenWatch.setTimerType(Qt::PreciseTimer);
    QObject::connect(&hiddenWatch, &QTimer::timeout, [&] {
        if (!hiddenAt && !panel.controller().isVisible())
            hiddenAt = double(wall.nsecsElapsed()) / 1e6;
    });
    panel.inputModel().editText(QStringLiteral("yesterday we goed to the market"));
    figures.residentBefore = ProcessMemory::residentMiB();
    wall.start();
    blocks.start();
    panel.inputModel().submitText();
    if (escape) {
        escapeKey.start();
        hiddenWatch.start();
        if (!AsyncTest::waitUntil([&] { return hiddenAt.has_value(); }, std::chrono::minutes(10))) {
            error = QStringLiteral("Escape did not hide the panel within ten minutes");
            return std::nullopt;
        }
        figures.escapeToHidden = *hiddenAt - hostileEscapeMs;
    } else if (!AsyncTest::waitUntil(
                   [&] {
                       const auto ended = session.phase().kind();
                       return ended == CorrectionPhase::Kind::done || ended == CorrectionPhase::Kind::failed;
                   },
                   std::chrono::minutes(10))) {
        error = QStringLiteral("the run did not end within ten minutes");
        return std::nullopt;
    }
    blocks.finish();
    figures.longestBlock = blocks.longestMs();
    // What the run leaves goes before the service does; the panel shows the outcome.
    QTest::qWait(500);
    figures.residentAfter = ProcessMemory::residentMiB();
    return figures;
}

// 0: 200,000 one-character deltas; 1: 400 MiB of 4,000-character deltas.
void hostileStream(benchmark::State &state, bool escape)
{
    const Hostile kind = state.range(0) == 0 ? Hostile::tinyEvents : Hostile::oversized;
    HostileFigures figures;
    for (auto _ : state) {
        QString error;
        const std::optional<HostileFigures> measured = hostileOnce(kind, escape, error);
        if (!measured) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        figures = *measured;
    }
    state.counters["longest_block_ms"] = figures.longestBlock;
    if (escape) {
        state.counters["escape_to_hidden_ms"] = figures.escapeToHidden;
        state.counters["streaming_at_escape"] = figures.streamingAtEscape ? 1 : 0;
        return;
    }
    state.counters["rss_before_MiB"] = figures.residentBefore;
    state.counters["peak_rss_MiB"] = ProcessMemory::peakMiB();
    state.counters["rss_after_MiB"] = figures.residentAfter;
}

void escapeFromHostileStream(benchmark::State &state)
{
    hostileStream(state, true);
}

void hostileStreamMemory(benchmark::State &state)
{
    hostileStream(state, false);
}

} // namespace

BENCHMARK(escapeFromHostileStream)->ArgNames({"oversized"})->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(hostileStreamMemory)->ArgNames({"oversized"})->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(finishedAnswer)->ArgNames({"words"})->Arg(50)->Arg(2'500)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(streamedAnswer)
    ->ArgNames({"chars"})
    ->Arg(500)
    ->Arg(5'000)
    ->Arg(20'000)
    ->Arg(100'000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(streamedLongWord)->ArgNames({"chars"})->Arg(100'000)->Arg(200'000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(escapeAfterOneSecond)
    ->ArgNames({"chars", "word"})
    ->Args({100'000, 0})
    ->Args({200'000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(pacedParagraph)->ArgNames({"chars"})->Arg(4'000)->Iterations(1)->Unit(benchmark::kMillisecond);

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
