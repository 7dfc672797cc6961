/*
 * Turns the command line and one environment variable into answers about a launch, and those
 * answers into a LaunchPlan. The queries search the stored argument list afresh and change
 * nothing, so they can be called in any order. LaunchPlan::from tests the modes from top to bottom
 * and returns at the first match, so with several mode options the earlier test wins and the
 * fields not yet set keep their defaults.
 */
#include "app/shell/LaunchOptions.h"

#include <QCoreApplication>
#include <QLocale>

#include <cmath>

namespace {

const QString kInMemory = QStringLiteral("--in-memory");
const QString kScreenshots = QStringLiteral("--screenshots");
const QString kUiTestSettings = QStringLiteral("--ui-test-settings");
const QString kReplaceTest = QStringLiteral("--replace-test");
const QString kMeasurePanel = QStringLiteral("--measure-panel");
const QString kPanelFrames = QStringLiteral("--panel-frames");
const QString kBench = QStringLiteral("--bench");
const QString kBenchCases = QStringLiteral("--bench-cases");
const QString kBenchAudio = QStringLiteral("--bench-audio");
const QString kQAOutput = QStringLiteral("--qa-output");
const QString kDemo = QStringLiteral("--demo");
const QString kHotkeyAfter = QStringLiteral("--hotkey-after");
const QString kAskAccessibility = QStringLiteral("--ask-accessibility");
const QString kOpen = QStringLiteral("--open");

constexpr int defaultCount = 10;

} // namespace

LaunchOptions::LaunchOptions(QStringList arguments, bool testRun)
    : m_arguments(std::move(arguments))
    , m_testRun(testRun)
{
}

LaunchOptions LaunchOptions::fromProcess()
{
    // The temporary byte array lives until the end of the full expression, so the pointer into it
    // stays valid during the lookup.
    return LaunchOptions(QCoreApplication::arguments(), qEnvironmentVariableIsSet(testRunVariable.toUtf8().constData()));
}

bool LaunchOptions::hasArgument(const QString &option) const
{
    return m_arguments.contains(option);
}

std::optional<QString> LaunchOptions::argumentAfter(const QString &option) const
{
    const qsizetype index = m_arguments.indexOf(option);
    // With the option last of three arguments, index is 2 and index + 1 equals the size, so there
    // is no value. What follows is taken as it stands, even another option: `--demo --bench` gives
    // `--bench` as the value of `--demo`.
    if (index < 0 || index + 1 >= m_arguments.size())
        return std::nullopt;
    return m_arguments.at(index + 1);
}

bool LaunchOptions::isQAMode() const
{
    if (m_testRun)
        return true;
    for (const QString &flag : {kScreenshots, kUiTestSettings, kDemo, kReplaceTest, kMeasurePanel, kPanelFrames, kBench}) {
        if (hasArgument(flag))
            return true;
    }
    return false;
}

bool LaunchOptions::storeInMemory() const
{
    if (m_testRun)
        return true;
    // Unlike the list in isQAMode, this one has `--in-memory` and leaves out `--demo`, so a demo
    // launch alone gives false.
    for (const QString &flag : {kInMemory, kScreenshots, kUiTestSettings, kReplaceTest, kMeasurePanel, kPanelFrames, kBench}) {
        if (hasArgument(flag))
            return true;
    }
    return false;
}

LaunchOptions::Settings LaunchOptions::settings() const
{
    // Asked before the test run, so a test run with `--screenshots` gets the screenshots settings,
    // not the scratch ones.
    if (hasArgument(kScreenshots))
        return Settings::screenshots;
    if (m_testRun)
        return Settings::scratch;
    for (const QString &flag : {kUiTestSettings, kReplaceTest, kMeasurePanel, kPanelFrames, kBench}) {
        if (hasArgument(flag))
            return Settings::scratch;
    }
    return Settings::standard;
}

int LaunchOptions::countAfter(const QString &option) const
{
    const std::optional<QString> value = argumentAfter(option);
    // toInt would skip spaces around the digits, so " 5" is turned away here and gives 10.
    if (!value || *value != value->trimmed())
        return defaultCount;
    bool ok = false;
    const int count = value->toInt(&ok, 10);
    // "3.5" or a number too large for an int gives 10; zero and negative numbers pass through
    // unchanged.
    return ok ? count : defaultCount;
}

QStringList LaunchOptions::benchCases() const
{
    const std::optional<QString> value = argumentAfter(kBenchCases);
    if (!value)
        return {QStringLiteral("text")};
    // "a,,b" gives two names, while "," alone gives an empty list and not the default.
    return value->split(QLatin1Char(','), Qt::SkipEmptyParts);
}

std::optional<QString> LaunchOptions::benchAudioDir() const
{
    return argumentAfter(kBenchAudio);
}

std::optional<QString> LaunchOptions::qaOutput() const
{
    return argumentAfter(kQAOutput);
}

std::optional<double> LaunchOptions::hotkeyAfterSeconds() const
{
    const std::optional<QString> value = argumentAfter(kHotkeyAfter);
    if (!value || *value != value->trimmed())
        return std::nullopt;
    bool ok = false;
    // The C locale reads a point as the decimal mark whatever the user's language. It also accepts
    // "inf" and "nan", which the finite check below turns away.
    const double seconds = QLocale::c().toDouble(*value, &ok);
    if (!ok || !std::isfinite(seconds))
        return std::nullopt;
    return seconds;
}

LaunchPlan LaunchPlan::from(const LaunchOptions &options)
{
    LaunchPlan plan;
    plan.checkSingleInstance = !options.isQAMode();
    if (options.isTestRun()) {
        plan.mode = Mode::testRun;
        return plan;
    }
    if (options.hasArgument(kUiTestSettings)) {
        plan.mode = Mode::settingsOnly;
        return plan;
    }
    // A mode that needs a value is chosen only when one follows: `--screenshots` as the last
    // argument falls through to the tests below.
    if (options.argumentAfter(kScreenshots)) {
        plan.mode = Mode::screenshots;
        return plan;
    }
    if (options.hasArgument(kBench)) {
        plan.mode = Mode::bench;
        return plan;
    }
    if (options.argumentAfter(kPanelFrames)) {
        plan.mode = Mode::panelFrames;
        return plan;
    }
    if (options.hasArgument(kMeasurePanel)) {
        plan.mode = Mode::measurePanel;
        return plan;
    }
    // `--replace-test` has no mode of its own; it goes on as a demo or ordinary launch with the
    // shortcuts left unbound.
    plan.bindShortcuts = !options.hasArgument(kReplaceTest);
    if (options.argumentAfter(kDemo)) {
        plan.mode = Mode::demo;
        return plan;
    }
    plan.mode = Mode::ordinary;
    plan.startModel = true;
    plan.hotkeyAfter = options.hotkeyAfterSeconds();
    plan.askAccessibility = options.hasArgument(kAskAccessibility);
    plan.openWindow = options.argumentAfter(kOpen);
    return plan;
}
