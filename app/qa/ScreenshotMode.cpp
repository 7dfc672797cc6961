/*
 * Walks through a fixed list of scenes, shows each one in the panel or in a window of its own, and
 * saves a picture of it while checking that its text can be read. run() applies the environment's
 * settings and seeds the store, then starts runScenes(), which awaits one scene at a time, since
 * the scenes share the model, its sessions and its panel. One line per picture goes to standard
 * output and unreadable text to standard error. The model is held through a QPointer and checked
 * again after each wait, because it may be destroyed meanwhile.
 */
#include "app/qa/ScreenshotMode.h"

#include "app/panel/PanelController.h"
#include "app/qa/QAOutput.h"
#include "app/qa/QATasks.h"
#include "app/qa/ScreenshotFixtures.h"
#include "app/qa/ScreenshotScenes.h"
#include "app/qa/ScreenshotSources.h"
#include "app/qa/ScreenshotStore.h"
#include "app/qa/TextReadability.h"
#include "app/qa/TextReadabilityStates.h"
#include "app/services/Preferences.h"
#include "app/services/SettingsValues.h"
#include "app/session/CorrectionSession.h"
#include "app/session/TranslateSession.h"
#include "app/shell/AppModel.h"
#include "app/store/ModelContainer.h"
#include "app/ui/Theme.h"
#include "core/system/Clock.h"

#include <QDir>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickWindow>
#include <QScreen>
#include <QWidget>

#include <cstdio>

namespace ScreenshotMode {
namespace {

// The wait between resetting a session and putting the staged result into it.
constexpr std::chrono::milliseconds stagingPause{120};
// The wait between showing a panel or window and grabbing it, which lets the event loop lay it out
// and draw it.
constexpr std::chrono::milliseconds settleTime{900};

void print(const QString &line)
{
    QAOutput::printOut(line + QLatin1Char('\n'));
}

// Each text of the shot a user could not read, as drawn or while a control is hovered,
// pressed or focused, on standard error: the screenshot test fails on any.
void reportUnreadable(const QString &name, const QList<TextReadability::Finding> &findings)
{
    for (const TextReadability::Finding &finding : findings)
        std::fprintf(stderr, "unreadable %s: %s\n", qPrintable(name), qPrintable(finding.line()));
    std::fflush(stderr);
}

void capturePanel(AppModel &model, const QString &name, const QString &dir)
{
    PanelSurface *surface = model.panel().surface();
    QQuickWindow *window = surface ? surface->quickWindow() : nullptr;
    // Without a visible window the scene yields no picture and no output line.
    if (!window || !model.panel().isVisible())
        return;
    const QImage image = window->grabWindow();
    print(writeShot(image, name, dir));
    // The check works on the same image that was saved, so a finding can be seen in the picture.
    // Its findings then go into the check of the hovered, pressed and focused states.
    const QList<TextReadability::Finding> still = TextReadability::check(window->contentItem(), image);
    reportUnreadable(name, still);
    reportUnreadable(name, TextReadabilityStates::check(TextReadabilityStates::sceneOf(window), still));
}

void showWithoutActivating(QWidget &window)
{
    // Both settings come before show(): the attribute takes effect on showing, and changing a
    // window flag hides a widget that is already visible.
    window.setAttribute(Qt::WA_ShowWithoutActivating);
    window.setWindowFlag(Qt::WindowStaysOnTopHint);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // Centres the window on the free area of the screen: 800 by 600 on 1920 by 1080 puts the
        // top left corner at 560, 240.
        QRect frame(QPoint(), window.size());
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
    window.show();
}

// The scene is taken by reference, which holds because runScenes() keeps the list alive and awaits
// this task. The clock and session references belong to the model, so they must not be used after
// a wait until the model has been checked.
QCoro::Task<void> runPanelScene(QPointer<AppModel> model, const ScreenshotScenes::PanelScene &scene, QString dir)
{
    Clock &clock = *model->services().clock;
    CorrectionSession &session = model->session();
    // A direct scene sets the whole session state itself, so it skips both the staging and the
    // fixture below.
    if (scene.direct) {
        scene.direct(session);
    } else {
        // stageCorrection() leaves source and input alone, so they are set here; a scene without
        // an app gets no source.
        session.reset(scene.app ? std::optional(ScreenshotSources::source(*scene.app)) : std::nullopt);
        session.setInput(scene.input);
    }
    co_await QATasks::pause(clock, stagingPause);
    if (!model)
        co_return;
    if (!scene.direct) {
        ScreenshotFixtures::stageCorrection(session, scene.input, model->container().mainContext(), scene.offline,
                                            scene.app, clock.now());
        if (scene.fixture)
            scene.fixture(session);
    }
    model->panel().show();
    co_await QATasks::pause(clock, settleTime);
    if (!model)
        co_return;
    capturePanel(*model, scene.name, dir);
    model->panel().close();
}

QCoro::Task<void> runTranslateScene(QPointer<AppModel> model, const ScreenshotScenes::TranslateScene &scene,
                                    QString dir)
{
    Clock &clock = *model->services().clock;
    // An empty correction input: the switch carries no text over and sends nothing.
    model->session().reset(std::nullopt);
    model->route(TextMode::translate);
    model->translate().reset(scene.input);
    co_await QATasks::pause(clock, stagingPause);
    if (!model)
        co_return;
    // A scene without a fixture is pictured as the reset left it, with only its input.
    if (scene.fixture)
        scene.fixture(model->translate(), model->prefs());
    model->panel().show();
    co_await QATasks::pause(clock, settleTime);
    if (!model)
        co_return;
    capturePanel(*model, scene.name, dir);
    model->panel().close();
}

QCoro::Task<void> runWindowScene(QPointer<AppModel> model, ScreenshotScenes::Run &run,
                                 const ScreenshotScenes::WindowScene &scene, QString dir)
{
    // The coroutine owns the window, so it is destroyed on every way out, also when the model has
    // gone. A build that gives no window skips the scene without an output line.
    std::unique_ptr<QWidget> window = scene.build(run);
    if (!window)
        co_return;
    showWithoutActivating(*window);
    co_await QATasks::pause(*model->services().clock, settleTime);
    if (!model)
        co_return;
    const QImage image = window->grab().toImage();
    print(writeShot(image, scene.name, dir));
    const QList<TextReadability::Finding> still = TextReadability::check(window.get(), image);
    reportUnreadable(scene.name, still);
    // One window can hold several views to check, so each is examined in turn against the same
    // findings from the still picture.
    for (const TextReadabilityStates::Scene &view : TextReadabilityStates::scenesOf(window.get()))
        reportUnreadable(scene.name, TextReadabilityStates::check(view, still));
    window->close();
}

QCoro::Task<void> runScenes(QPointer<AppModel> model, QString dir)
{
    // One Run serves the whole list, so what a step between scenes changes in it is still there
    // for the window scenes that follow.
    ScreenshotScenes::Run run{*model, makeModelContainer(true),
                              SettingsValues::openDomain(Preferences::screenshotSuite)};
    const std::vector<ScreenshotScenes::Step> steps = ScreenshotScenes::steps();
    for (const ScreenshotScenes::Step &step : steps) {
        if (!model)
            co_return;
        // These steps ignore the filter: a scene that is run alone still finds the state that the
        // steps before it prepare.
        if (const auto *between = std::get_if<ScreenshotScenes::BetweenScenes>(&step)) {
            between->apply(run);
        } else if (const auto *panel = std::get_if<ScreenshotScenes::PanelScene>(&step)) {
            if (!isSceneSelected(panel->name))
                continue;
            auto running = runPanelScene(model, *panel, dir);
            co_await std::move(running);
        } else if (const auto *translate = std::get_if<ScreenshotScenes::TranslateScene>(&step)) {
            if (!isSceneSelected(translate->name))
                continue;
            auto running = runTranslateScene(model, *translate, dir);
            co_await std::move(running);
        } else if (const auto *window = std::get_if<ScreenshotScenes::WindowScene>(&step)) {
            if (!isSceneSelected(window->name))
                continue;
            auto running = runWindowScene(model, run, *window, dir);
            co_await std::move(running);
        }
    }
    // Reached once the list is done, also when the filter selected no scene or a picture failed;
    // the exit code is 0 either way, and failures show only in the printed lines.
    QATasks::endApplication(0);
}

} // namespace

// A name is selected when it begins with one of the comma-separated pieces, compared with case.
// The filter "panel, set" gives "panel" and "set" after trimming, so "settings" is selected and
// "my-panel" is not. A filter of commas alone has no pieces and selects nothing.
bool isSceneSelected(const QString &name, const QString &filter)
{
    if (filter.isEmpty())
        return true;
    const QStringList pieces = filter.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &piece : pieces) {
        qsizetype start = 0;
        qsizetype end = piece.size();
        auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
        while (start < end && blank(piece[start]))
            ++start;
        while (end > start && blank(piece[end - 1]))
            --end;
        if (name.startsWith(piece.mid(start, end - start)))
            return true;
    }
    return false;
}

bool isSceneSelected(const QString &name)
{
    return isSceneSelected(name, qEnvironmentVariable(filterVariable));
}

QString writeShot(const QImage &image, const QString &name, const QString &dir)
{
    const QString prefix = QStringLiteral("screenshot ") + name + QStringLiteral(" -> ");
    // A failed grab ends here, before any file is touched, so an earlier picture of that name
    // stays.
    if (image.isNull())
        return prefix + QStringLiteral("failed");
    // save() returns false when encoding fails, which makes writePrivately() give up before it
    // replaces the target. For a scene named "done" the file is "done.png" and the line reads
    // "screenshot done -> ok (offscreen)".
    const QString problem = QAOutput::writePrivately(QDir(dir).filePath(name + QStringLiteral(".png")),
                                                     [&image](QIODevice &file) { return image.save(&file, "PNG"); });
    if (!problem.isEmpty())
        return prefix + QStringLiteral("failed");
    return prefix + QStringLiteral("ok (offscreen)");
}

void run(AppModel &model, const QString &dir)
{
    const QString folder = QDir(dir).absolutePath();
    // The result is not needed: writeShot() makes the folder again if it is missing and reports
    // the failure for each picture.
    QAOutput::makeFolder(folder);
    // A panel that closed on losing focus could be gone by the time of the grab, and
    // capturePanel() would then skip its scene.
    model.panel().setClosesOnResignKey(false);

    const QString appearance = qEnvironmentVariable(appearanceVariable);
    // Any other value, or none, leaves the theme's appearance as it is.
    if (appearance == QLatin1String("light"))
        Theme::instance()->setAppearance(ColorScheme::Appearance::light);
    else if (appearance == QLatin1String("dark"))
        Theme::instance()->setAppearance(ColorScheme::Appearance::dark);
    // The language is set in the preferences and in the session: stageCorrection() reads the
    // preference for its request, while the session has a setting of its own.
    if (qEnvironmentVariable(explainVariable) == QLatin1String("tr")) {
        model.prefs().setNativeLanguage(NativeLanguage::tr);
        model.prefs().chooseExplainIn(ExplainLanguage::native);
        model.session().setExplainIn(ExplainLanguage::native);
    }

    // Seeding and the settings above come first because runScenes() starts at once and runs up to
    // its first wait before this function returns. The remaining scenes follow from the event
    // loop.
    ScreenshotStore::seed(model.container().mainContext(), model.services().clock->now());
    runScenes(&model, folder);
}

} // namespace ScreenshotMode
