#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The command line of one launch, read once. An option matches only an argument equal
// to it as a whole (case-sensitive); its value is the argument right after its first
// occurrence, and there is none when the option is the last argument.
class LaunchOptions
{
public:
    // The environment variable whose presence (any value) marks a run under the tests.
    static inline const QString testRunVariable = QStringLiteral("FEXLO_TEST_RUN");

    // Which settings domain the launch uses.
    enum class Settings { screenshots, scratch, standard };

    // `arguments` as the process got them (the program path first).
    LaunchOptions(QStringList arguments, bool testRun);
    // The process's own arguments and environment.
    static LaunchOptions fromProcess();

    bool hasArgument(const QString &option) const;
    std::optional<QString> argumentAfter(const QString &option) const;

    bool isTestRun() const { return m_testRun; }
    // A test run, or a launch in one of the QA and demo modes. "--in-memory" is none.
    bool isQAMode() const;
    bool storeInMemory() const;
    Settings settings() const;

    // "--bench": the run count (10 when missing or not a whole number), the case names
    // ("text" when none are given) and the audio folder, when one is given.
    int benchRuns() const { return countAfter(QStringLiteral("--bench")); }
    QStringList benchCases() const;
    std::optional<QString> benchAudioDir() const;
    // "--qa-output": where the measurement modes write their report, when given.
    std::optional<QString> qaOutput() const;
    // "--measure-panel": the number of warm openings (10 when missing or not a whole number).
    int measureCount() const { return countAfter(QStringLiteral("--measure-panel")); }
    // "--hotkey-after": seconds, when the value reads as a decimal number.
    std::optional<double> hotkeyAfterSeconds() const;

private:
    int countAfter(const QString &option) const;

    QStringList m_arguments;
    bool m_testRun = false;
};

// What a launch does after its model is built, decided from the options alone; the
// application delegate carries it out in this order.
struct LaunchPlan
{
    // Where the launch sequence ends.
    enum class Mode { testRun, settingsOnly, screenshots, bench, panelFrames, measurePanel, demo, ordinary };

    bool checkSingleInstance = false;
    Mode mode = Mode::ordinary;
    // Reached only by the demo and ordinary launches.
    bool bindShortcuts = false;
    // The ordinary launch only.
    bool startModel = false;
    std::optional<double> hotkeyAfter;
    bool askAccessibility = false;
    std::optional<QString> openWindow;

    static LaunchPlan from(const LaunchOptions &options);
};
