/*
 * Fills a QAModes table with one callable for each measurement, screenshot and seeding mode, so
 * that the launch can start a mode through the table without including that mode's header.
 * Building the table runs no mode: the lambdas capture nothing and take the model, options or
 * folder when they are called.
 */
#include "app/qa/QALaunch.h"

#include "app/qa/BenchRun.h"
#include "app/qa/PanelMeasure.h"
#include "app/qa/QAOutput.h"
#include "app/qa/ScreenshotMode.h"
#include "app/qa/SeedProfile.h"
#include "app/shell/AppModel.h"
#include "app/shell/LaunchOptions.h"
#include "app/store/ModelContainer.h"
#include "core/system/Clock.h"

QAModes QALaunch::modes()
{
    QAModes modes;
    modes.bench = [](AppModel &model, const LaunchOptions &options) {
        // An absent audio folder falls back to the one in the cache folder. An absent output path
        // becomes an empty string, which reportPath() reads as no choice and answers with the
        // runtime folder.
        BenchRun::runBench(model, options.benchCases(), options.benchAudioDir().value_or(QAOutput::benchAudioFolder()),
                           options.benchRuns(),
                           QAOutput::reportPath(BenchRun::reportFileName, options.qaOutput().value_or(QString())));
    };
    modes.panelFrames = [](AppModel &model, const QString &dir) { PanelMeasure::recordPanelFrames(model, dir); };
    modes.measurePanel = [](AppModel &model, const LaunchOptions &options) {
        PanelMeasure::run(model, options.measureCount(),
                          QAOutput::reportPath(PanelMeasure::timingFileName, options.qaOutput().value_or(QString())));
    };
    modes.screenshots = [](AppModel &model, const QString &dir) { ScreenshotMode::run(model, dir); };
    modes.seedDemoProfile = [](AppModel &model) {
        seedDemoProfile(model.prefs(), model.container().mainContext(), *model.services().standardDefaults, false,
                        model.services().clock->now());
    };
    return modes;
}
