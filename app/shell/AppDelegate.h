#pragma once

#include "app/shell/AppServices.h"
#include "app/shell/LaunchOptions.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

class AppModel;
class HotkeyWatchdog;
class ModelContainer;
class ObservationLog;
class Preferences;
class SingleInstance;

// The process's start: reads the command line, chooses the settings domain and the
// store, builds the one application model and runs the launch sequence, which several
// modes end early. Main thread only.
class AppDelegate final : public QObject
{
    Q_OBJECT

public:
    // The one-time flags, kept in the standard domain.
    static inline const QString migratedKey = QStringLiteral("migratedFromLegacyBundleID");
    static inline const QString translateMovedKey = QStringLiteral("translateShortcutMovedOffCmdShiftD");
    // The application "--hotkey-after" acts on, and what it says when another one is in front.
    static inline const QString hotkeyAfterTarget = QStringLiteral("fexlo-test-field");
    static inline const QString hotkeyAfterRefusal =
        QStringLiteral("Quendix: --hotkey-after refused — fexlo-test-field is not frontmost");

    // Builds the settings, the store and the model, in that order.
    AppDelegate(LaunchOptions options, AppServices services, QObject *parent = nullptr);
    ~AppDelegate() override;

    // Runs the launch sequence. Gives an exit code when the process is to end at once
    // (another instance took over, or a mode is not available); nothing when the
    // application runs on.
    std::optional<int> applicationDidFinishLaunching();

    AppModel &model() const { return *m_model; }
    const LaunchOptions &options() const { return m_options; }
    HotkeyWatchdog *hotkeyWatchdog() const { return m_hotkeyWatchdog.get(); }

    // The settings a launch uses (the standard domain is `standard`).
    static std::unique_ptr<Preferences> makePreferences(const LaunchOptions &options,
                                                        std::shared_ptr<QSettings> standard);
    // Copies the legacy domain's settings into `defaults` once.
    static void migrateLegacyDefaults(QSettings &defaults, const QString &legacyID, const QString &bundleID);
    // The one line a mode that this build cannot run prints.
    static QString unavailableModeLine(const QString &option);

private:
    void bindShortcuts();
    static QCoro::Task<void> runDemo(QPointer<AppDelegate> delegate, QString text);
    static QCoro::Task<void> runHotkeyAfter(QPointer<AppDelegate> delegate, double seconds);

    LaunchOptions m_options;
    AppServices m_services;
    std::unique_ptr<AppModel> m_model;
    std::unique_ptr<SingleInstance> m_instance;
    std::unique_ptr<HotkeyWatchdog> m_hotkeyWatchdog;
    std::unique_ptr<ObservationLog> m_observation;
    // The model started on a desktop with no tray for its item.
    bool m_withoutTray = false;
};
