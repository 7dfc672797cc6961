/*
 * Times the panel's openings and photographs its first second, each mode as a coroutine that
 * drives the real panel and ends the application. Both modes first fill the store with made-up
 * history and warm the panel up. Each opening then goes through firstFrame(), which sets
 * PanelTiming's first-frame handler, runs the opening and waits for the frame or the limit. That
 * handler is shared state, so openings have to follow one another. The model is held by QPointer
 * and tested again before it is used after a wait, since it can go while a coroutine sleeps.
 */
#include "app/qa/PanelMeasure.h"

#include "app/panel/PanelController.h"
#include "app/panel/PanelTiming.h"
#include "app/qa/QAOutput.h"
#include "app/qa/QATasks.h"
#include "app/services/ConsoleLine.h"
#include "app/session/CorrectionSession.h"
#include "app/shell/AppModel.h"
#include "app/store/CheckEvent.h"
#include "app/store/ModelContainer.h"
#include "app/store/ModelContext.h"
#include "core/system/Completion.h"
#include "core/system/LatencyStats.h"
#include "core/system/PrintfFormat.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPointer>
#include <QQuickWindow>
#include <QTimer>

#include <memory>

namespace PanelMeasure {
namespace {

// 3000 events 2600 s apart reach back 7,797,400 s, a little over 90 days.
constexpr int demoEvents = 3000;
constexpr qint64 demoEventSpacingSeconds = 2600;

QString limitText()
{
    return QString::number(std::chrono::duration_cast<std::chrono::seconds>(firstFrameLimit).count());
}

// Opens the panel `warm` + 1 times, the first being the cold one, so `warm` = 0 still gives one
// sample. One opening without a frame gives up the whole measurement, with exit code 1 and no
// report.
QCoro::Task<void> measure(QPointer<AppModel> model, int warm, QString outputPath)
{
    Clock &clock = *model->services().clock;
    co_await QATasks::pause(clock, std::chrono::seconds(1));
    QList<double> openings;
    QList<double> work;
    for (int opening = 0; opening <= warm && model; ++opening) {
        std::function<void()> open = [model] {
            if (model)
                model->openPanel();
        };
        auto waiting = firstFrame(open);
        const std::optional<double> ms = co_await std::move(waiting);
        if (!model)
            co_return;
        if (!ms) {
            ConsoleLine::write(QStringLiteral("Quendix: --measure-panel stopped: opening %1 reached no first frame within %2 s")
                                   .arg(QString::number(opening + 1), limitText()));
            QATasks::endApplication(1);
            co_return;
        }
        // Both lists grow together, so the same index means the same opening.
        openings.append(*ms);
        work.append(PanelTiming::workBeforeOrderFrontMs());
        co_await QATasks::pause(clock, std::chrono::milliseconds(250));
        if (!model)
            co_return;
        model->panel().close();
        co_await QATasks::pause(clock, std::chrono::milliseconds(250));
    }
    // The loop also ends when the model went during the last pause.
    if (!model)
        co_return;
    const Report made = report(openings, work);
    QAOutput::printOut(made.printed + QLatin1Char('\n'));
    QAOutput::writeReport(outputPath, made.file);
    QATasks::endApplication(0);
}

void captureFrame(AppModel &model, const QString &dir, const QString &shot, int offsetMs)
{
    PanelSurface *surface = model.panel().surface();
    QQuickWindow *window = surface ? surface->quickWindow() : nullptr;
    // Without a window or a picture the frame is left out and the shot goes on.
    if (!window)
        return;
    const QImage image = window->grabWindow();
    if (image.isNull())
        return;
    QAOutput::writePrivately(QDir(dir).filePath(frameFileName(shot, offsetMs)),
                             [&image](QIODevice &file) { return image.save(&file, "PNG"); });
}

QCoro::Task<void> captureFrames(QPointer<AppModel> model, QString dir, QString shot)
{
    Clock &clock = *model->services().clock;
    int previous = 0;
    for (const int offset : frameOffsetsMs) {
        // The offsets count from the first frame, so each pause is the difference: 0, 100, 200 and
        // 700 ms.
        co_await QATasks::pause(clock, std::chrono::milliseconds(offset - previous));
        if (!model)
            co_return;
        previous = offset;
        captureFrame(*model, dir, shot, offset);
    }
}

// Runs beside the second shot's captures: its 150 ms fall between the frames at 100 and 300 ms, so
// the first two are meant to show the panel before the fix and the later ones after its start.
QCoro::Task<void> typeAndFix(QPointer<AppModel> model)
{
    co_await QATasks::pause(*model->services().clock, std::chrono::milliseconds(150));
    if (!model)
        co_return;
    model->session().setInput(frameShotText);
    model->session().startFix(std::nullopt, false);
}

void reportMissingFrame(const QString &shot)
{
    ConsoleLine::write(QStringLiteral("Quendix: --panel-frames: %1 reached no first frame within %2 s")
                           .arg(shot, limitText()));
}

// Unlike in measure(), a first frame that fails to come is only reported; the captures are tried
// all the same.
QCoro::Task<void> frames(QPointer<AppModel> model, QString dir)
{
    Clock &clock = *model->services().clock;
    co_await QATasks::pause(clock, std::chrono::milliseconds(300));
    if (!model)
        co_return;

    const QString firstShot = QStringLiteral("linux-1-first-open");
    std::function<void()> showEmpty = [model] {
        if (model)
            model->showPanel();
    };
    auto firstWait = firstFrame(showEmpty);
    if (!(co_await std::move(firstWait)))
        reportMissingFrame(firstShot);
    if (!model)
        co_return;
    auto firstCapture = captureFrames(model, dir, firstShot);
    co_await std::move(firstCapture);
    if (!model)
        co_return;
    model->panel().close();
    co_await QATasks::pause(clock, std::chrono::milliseconds(300));
    if (!model)
        co_return;

    // The text is shown being taken from our own test field; nothing is read from it.
    const QString secondShot = QStringLiteral("linux-2-reading-fixing");
    const QString field = QStringLiteral("fexlo-test-field");
    const SourceContext staged{field, field, qint32(QCoreApplication::applicationPid()), true};
    std::function<void()> showReading = [model, staged] {
        if (!model)
            return;
        // This opening shows the panel directly, without the model's showPanel(), so it has to
        // begin the timing itself, as firstFrame() requires.
        PanelTiming::beginTiming();
        model->session().reset(staged);
        model->panel().show();
    };
    auto secondWait = firstFrame(showReading);
    if (!(co_await std::move(secondWait)))
        reportMissingFrame(secondShot);
    if (!model)
        co_return;
    // Not awaited, so that it types while the frames are being captured.
    typeAndFix(model);
    auto secondCapture = captureFrames(model, dir, secondShot);
    co_await std::move(secondCapture);
    QATasks::endApplication(0);
}

} // namespace

void seedDemoStore(ModelContext &context, const QDateTime &now)
{
    for (int i = 0; i < demoEvents; ++i) {
        // Each event is older than the one before. Every fifth, from the first on, has the mode
        // `say`, 600 in all.
        auto event = std::make_shared<CheckEvent>(now.addSecs(-qint64(i) * demoEventSpacingSeconds),
                                                  i % 5 == 0 ? InputMode::say : InputMode::check,
                                                  QStringLiteral("Slack"));
        event->original = QStringLiteral("i want go to the office tomorrow ") + QString::number(i);
        event->corrected = QStringLiteral("I want to go to the office tomorrow ") + QString::number(i);
        event->wrong = QStringLiteral("want go");
        event->fix = QStringLiteral("want to go");
        context.insert(event);
    }
    context.save();
}

// The frame and the timer race for one Completion, whose copies share their result. An empty
// result means the timer won.
QCoro::Task<std::optional<double>> firstFrame(std::function<void()> open, std::chrono::milliseconds limit)
{
    Completion<std::optional<double>> frame;
    // Set before open() runs, so that a frame shown during the call isn't missed.
    PanelTiming::setOnFirstFrame([frame](double ms) mutable { frame.resolve(std::optional<double>(ms)); });
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    QObject::connect(timer.get(), &QTimer::timeout, [frame]() mutable { frame.resolve(std::optional<double>()); });
    timer->start(limit);
    open();
    const std::optional<double> ms = co_await frame.wait();
    // Cleared, so that a later frame doesn't reach a wait that is over.
    PanelTiming::setOnFirstFrame({});
    co_return ms;
}

Report report(const QList<double> &openings, const QList<double> &workBeforeShow)
{
    const LatencyStats opening(openings);
    const LatencyStats work(workBeforeShow);
    QStringList samples;
    // Openings of 412.34 and 38 ms give the samples "412.3 38.0".
    for (const double ms : openings)
        samples.append(PrintfFormat::format("%.1f", ms));
    const QString samplesText = samples.join(QLatin1Char(' '));
    Report made;
    made.printed = QStringLiteral("panel-open ") + opening.line() + QLatin1Char('\n')
        + PrintfFormat::format("work before orderFront: cold %.1f ms · warm median %.1f ms · p95 %.1f ms", work.cold(),
                               work.warmMedian(), work.warmP95())
        + QStringLiteral("\nsamples: ") + samplesText;
    made.file = opening.line() + QStringLiteral("\nsamples: ") + samplesText + QLatin1Char('\n');
    return made;
}

QString frameFileName(const QString &shot, int offsetMs)
{
    // Padded to four digits, so that the names sort by time: 0000, 0100, 0300, 1000.
    return shot + PrintfFormat::format("-%04dms.png", offsetMs);
}

void run(AppModel &model, int warm, const QString &outputPath)
{
    model.panel().setClosesOnResignKey(false);
    // Filled before the panel warms up, so that the cold opening already meets the long history.
    seedDemoStore(model.container().mainContext(), model.services().clock->now());
    model.panel().warmUp();
    measure(&model, std::max(0, warm), outputPath);
}

void recordPanelFrames(AppModel &model, const QString &dir)
{
    model.panel().setClosesOnResignKey(false);
    seedDemoStore(model.container().mainContext(), model.services().clock->now());
    model.panel().warmUp();
    // The second shot starts a fix, so this mode also starts the router's loop, which run() does
    // without.
    model.router().startLoop();
    QAOutput::makeFolder(dir);
    frames(&model, QDir(dir).absolutePath());
}

} // namespace PanelMeasure
