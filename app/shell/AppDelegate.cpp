/*
 * Picks the settings and the store, builds the application model on them and runs the launch step
 * by step. The plan derived from the options decides the path: a second instance ends at once, the
 * tool modes run their hook or report that they cannot, and the demo and ordinary modes go on past
 * the shortcuts. Here only the ordinary path calls the model's start(). Work that has to wait runs
 * in coroutines that hold the delegate weakly and look again after the wait.
 */
#include "app/shell/AppDelegate.h"

#include "app/panel/PanelController.h"
#include "app/platform/DesktopApps.h"
#include "app/services/AccessibilityStatus.h"
#include "app/services/ConsoleLine.h"
#include "app/services/GlobalShortcuts.h"
#include "app/services/HotkeyWatchdog.h"
#include "app/services/Preferences.h"
#include "app/services/SettingsValues.h"
#include "app/platform/TrustCheck.h"
#include "app/services/TextBridge.h"
#include "app/session/CorrectionSession.h"
#include "app/shell/AppModel.h"
#include "app/shell/NoTrayNotice.h"
#include "app/shell/ObservationLog.h"
#include "app/shell/SettingsFileNotice.h"
#include "app/shell/SingleInstance.h"
#include "app/shell/StatusItemController.h"
#include "app/shell/StoreFailureNotice.h"
#include "app/store/ModelContainer.h"
#include "core/client/Brand.h"
#include "core/system/Clock.h"
#include "core/system/PrivateFiles.h"

#include <QFileInfo>

#include <cmath>

namespace {

// Differs from the 0 that ends a launch when another instance already runs, so a caller can tell
// the two apart.
constexpr int unavailableExitCode = 3;

// A mode this build cannot run says so in one line and ends the launch.
int unavailable(const QString &option)
{
    ConsoleLine::write(AppDelegate::unavailableModeLine(option));
    return unavailableExitCode;
}

} // namespace

std::unique_ptr<Preferences> AppDelegate::makePreferences(const LaunchOptions &options,
                                                          std::shared_ptr<QSettings> standard)
{
    // Screenshot and scratch launches return here, so they neither use `standard` nor run the
    // legacy copy.
    switch (options.settings()) {
    case LaunchOptions::Settings::screenshots:
        return Preferences::makeScreenshotPreferences();
    case LaunchOptions::Settings::scratch:
        return Preferences::makeScratchPreferences();
    case LaunchOptions::Settings::standard:
        break;
    }
    if (!standard)
        standard = SettingsValues::openStandardDomain();
    // Done before Preferences takes the domain, so its first reads already find the copied values.
    migrateLegacyDefaults(*standard, Brand::legacyBundleID(), Brand::bundleID());
    return std::make_unique<Preferences>(std::move(standard));
}

void AppDelegate::migrateLegacyDefaults(QSettings &defaults, const QString &legacyID, const QString &bundleID)
{
    if (SettingsValues::readBool(defaults, migratedKey).value_or(false))
        return;
    // Looked at before it is read: a file that is not the user's own is not copied.
    const QString legacyPath = SettingsValues::domainPath(legacyID);
    if (bundleID != legacyID && QFileInfo::exists(legacyPath)
        && PrivateFiles::refusal(legacyPath, false, true).isEmpty()) {
        const QSettings legacy(legacyPath, QSettings::IniFormat);
        // Values already in the new domain win: with a=1 and b=2 in the legacy file and a=5 in the
        // domain, the result is a=5 and b=2.
        for (const QString &key : legacy.allKeys()) {
            if (!defaults.contains(key))
                defaults.setValue(key, legacy.value(key));
        }
    }
    // Written even when there was nothing to copy, so a legacy file that turns up later is
    // ignored.
    defaults.setValue(migratedKey, true);
}

QString AppDelegate::unavailableModeLine(const QString &option)
{
    return QStringLiteral("Quendix: %1 is not available in this build yet.").arg(option);
}

AppDelegate::AppDelegate(LaunchOptions options, AppServices services, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_services(std::move(services))
{
    const bool inMemory = m_options.storeInMemory();
    std::unique_ptr<Preferences> prefs = makePreferences(m_options, m_services.standardDefaults);
    std::unique_ptr<ModelContainer> container = makeModelContainer(inMemory);
    m_model = std::make_unique<AppModel>(std::move(prefs), std::move(container), m_services);
}

AppDelegate::~AppDelegate()
{
    // The watchdog, the shortcut handlers and the observation reach into the model.
    m_observation.reset();
    m_hotkeyWatchdog.reset();
    m_model.reset();
}

std::optional<int> AppDelegate::applicationDidFinishLaunching()
{
    const LaunchPlan plan = LaunchPlan::from(m_options);

    if (plan.checkSingleInstance) {
        m_instance = std::make_unique<SingleInstance>(Brand::bundleID(), SingleInstanceLock::defaultPath());
        // A process that handed over ends silently; one that only found the place taken says so
        // first. Both end with 0.
        switch (m_instance->claim()) {
        case SingleInstance::Claim::handedOver:
            return 0;
        case SingleInstance::Claim::heldElsewhere:
            ConsoleLine::write(m_instance->heldElsewhereText());
            return 0;
        case SingleInstance::Claim::first:
            break;
        }
        // In the destructor the model goes before the instance, so an activation that arrives in
        // between finds m_model empty.
        connect(m_instance.get(), &SingleInstance::activated, this, [this] {
            if (!m_model)
                return;
            m_model->windows().raiseAll();
            // Without a tray a second start is the way to the status menu's entries.
            if (m_withoutTray)
                m_model->statusBar().showPopoverWindow();
        });
    }

    // Apart from demo and ordinary, each mode returns from this switch, before shortcuts are bound
    // and without a call to start() from here.
    switch (plan.mode) {
    case LaunchPlan::Mode::testRun:
        return std::nullopt;
    case LaunchPlan::Mode::settingsOnly:
        m_model->windows().open(WindowKind::settings);
        return std::nullopt;
    case LaunchPlan::Mode::screenshots:
        // The hooks are optional; an empty one turns the launch into one printed line and exit
        // code 3.
        if (!m_services.qa.screenshots)
            return unavailable(QStringLiteral("--screenshots"));
        m_services.qa.screenshots(*m_model, *m_options.argumentAfter(QStringLiteral("--screenshots")));
        return std::nullopt;
    case LaunchPlan::Mode::bench:
        if (!m_services.qa.bench)
            return unavailable(QStringLiteral("--bench"));
        m_services.qa.bench(*m_model, m_options);
        return std::nullopt;
    case LaunchPlan::Mode::panelFrames:
        if (!m_services.qa.panelFrames)
            return unavailable(QStringLiteral("--panel-frames"));
        m_services.qa.panelFrames(*m_model, *m_options.argumentAfter(QStringLiteral("--panel-frames")));
        return std::nullopt;
    case LaunchPlan::Mode::measurePanel:
        if (!m_services.qa.measurePanel)
            return unavailable(QStringLiteral("--measure-panel"));
        m_services.qa.measurePanel(*m_model, m_options);
        return std::nullopt;
    case LaunchPlan::Mode::demo:
    case LaunchPlan::Mode::ordinary:
        break;
    }

    if (plan.bindShortcuts)
        bindShortcuts();

    // The demo leaves out start() with its status item, key monitor and sync loop, so it has to
    // start the router's loop itself. Without text after the option the input is empty.
    if (plan.mode == LaunchPlan::Mode::demo) {
        m_model->panel().setClosesOnResignKey(false);
        m_model->router().startLoop();
        runDemo(this, m_options.argumentAfter(QStringLiteral("--demo")).value_or(QString()));
        return std::nullopt;
    }

    // The write watchers are attached before start(), so that a write failing during it is
    // reported too.
    StoreFailureNotice::tellWhenWritesFail(this, m_model->container(), ModelContainer::defaultLocation(),
                                           m_services.notifications);
    if (m_options.settings() == LaunchOptions::Settings::standard) {
        Preferences &prefs = m_model->prefs();
        SettingsFileNotice::tellWhenWritesFail(this, prefs.writer(), prefs.defaults().fileName(),
                                               m_services.notifications);
    }
    m_model->start();
    StoreFailureNotice::tellIfUnopened(m_options.storeInMemory(), m_model->container(),
                                       ModelContainer::defaultLocation(), m_services.notifications);
    if (m_options.settings() == LaunchOptions::Settings::standard)
        SettingsFileNotice::tell(SettingsValues::fileProblem(), m_services.notifications);
    // Asked after start(), which installs the status item. The flag is what makes a later
    // activation show the popover as a window.
    if (!m_model->statusBar().trayAvailable()) {
        m_withoutTray = true;
        NoTrayNotice::tell(m_services.notifications);
    }
    m_observation = ObservationLog::attachIfEnabled(*m_model);
    // The returned task is dropped, which does not stop the coroutine; the launch carries on while
    // it waits.
    if (plan.hotkeyAfter) {
        m_model->panel().setClosesOnResignKey(false);
        runHotkeyAfter(this, *plan.hotkeyAfter);
    }
    if (plan.askAccessibility && m_services.trust && !m_services.trust->isTrusted())
        AccessibilityStatus::shared().promptForAccessibility();
    if (plan.openWindow) {
        if (const std::optional<WindowKind> kind = WindowKinds::fromRawValue(*plan.openWindow))
            m_model->windows().open(*kind);
    }
    return std::nullopt;
}

void AppDelegate::bindShortcuts()
{
    GlobalShortcuts *shortcuts = m_services.shortcuts.get();
    if (!shortcuts)
        return;
    // The service keeps these handlers and can outlive this object, so they hold it weakly and do
    // nothing once it is gone.
    QPointer<AppDelegate> self(this);
    shortcuts->onKeyDown(ShortcutName::checkText, [self] {
        if (self)
            self->m_model->checkSelection();
    });
    // The old translate combination used the other desktop's command key; on this desktop
    // it is the same key as the new one, so the one-time move only records that it ran.
    if (m_services.standardDefaults
        && !SettingsValues::readBool(*m_services.standardDefaults, translateMovedKey).value_or(false))
        m_services.standardDefaults->setValue(translateMovedKey, true);
    shortcuts->onKeyDown(ShortcutName::translateText, [self] {
        if (self)
            self->m_model->translateSelection();
    });
    // The watchdog borrows these services by reference, so it is made only when all three are
    // there. It is given the names of both shortcuts bound above.
    if (m_services.hotkeys && m_services.systemEvents && m_services.trust) {
        m_hotkeyWatchdog = std::make_unique<HotkeyWatchdog>(
            *shortcuts, *m_services.hotkeys, *m_services.systemEvents, *m_services.trust, *m_services.clock,
            QStringList{ShortcutName::checkText, ShortcutName::translateText});
        m_hotkeyWatchdog->start();
    }
}

QCoro::Task<void> AppDelegate::runDemo(QPointer<AppDelegate> delegate, QString text)
{
    co_await delegate->m_model->router().refresh();
    if (!delegate)
        co_return;
    AppModel &model = *delegate->m_model;
    model.checkText();
    model.session().setInput(text);
    model.session().startFix(std::nullopt, false);
}

QCoro::Task<void> AppDelegate::runHotkeyAfter(QPointer<AppDelegate> delegate, double seconds)
{
    Clock *clock = delegate->m_services.clock;
    try {
        // Seconds become whole milliseconds and a negative wait becomes none: 1.5 gives 1500,
        // 0.0004 gives 0 and -2 gives 0.
        co_await clock->sleep(std::chrono::milliseconds(std::llround(std::max(0.0, seconds) * 1000)), {});
    } catch (...) {
        // A sleep that ends early still goes on to the check.
    }
    if (!delegate)
        co_return;
    TextBridge *text = delegate->m_services.text;
    // Looked at after the wait, because another application may have come to the front meanwhile.
    // Without a text bridge or a context the check is refused too, so it runs only on the named
    // target.
    const std::optional<SourceContext> front = text ? text->captureSourceContext() : std::nullopt;
    if (front && front->bundleID == hotkeyAfterTarget)
        delegate->m_model->checkSelection();
    else
        ConsoleLine::write(hotkeyAfterRefusal);
}
