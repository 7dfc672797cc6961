/*
 * Assembles the services the program runs with. Shared platform objects go in as plain pointers,
 * while the panel, the windows and the popover go in as factory functions that are given the
 * AppModel when called. The factories share one QML engine and turn what the views ask for into
 * callbacks on the model. Those callbacks hold the model through a QPointer and check it at each
 * call, so one that fires after the model is gone does not reach it.
 */
#include "app/shell/AppServices.h"

#include "app/panel/CorrectionPanel.h"
#include "app/panel/QuickPanelSurface.h"
#include "app/services/AccessibilityStatus.h"
#include "app/windows/FirstRunWindows.h"
#include "app/windows/LearningWindows.h"
#include "app/windows/ShortcutText.h"
#include "app/shell/StatusItemController.h"
#include "app/shell/UpdatePrompt.h"
#include "app/store/ModelContainer.h"
#include "core/client/Brand.h"
#include "core/client/LiveAPIClient.h"
#include "app/windows/ProfileWindow.h"
#include "app/windows/ProfileViewModel.h"
#include "app/settings/SyncControl.h"
#include "app/platform/Clipboard.h"
#include "app/platform/Platform.h"
#include "app/services/GlobalShortcuts.h"
#include "app/services/SettingsValues.h"
#include "app/services/TextBridge.h"
#include "app/settings/SettingsWindow.h"
#include "app/shell/AppModel.h"
#include "app/speech/QtSpeechAudio.h"
#include "core/client/FakeAPIClient.h"
#include "core/system/Clock.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQmlEngine>

namespace {

// The offline client answers after this pause per streamed word.
constexpr std::chrono::milliseconds offlineLatency{28};

// The one QML engine of the panel and the windows, for the program's life.
QQmlEngine &viewEngine()
{
    // Made on first use and never deleted, so no view can outlive it, however late in the shutdown
    // that view is destroyed.
    static auto *engine = [] {
        auto *made = new QQmlEngine;
        made->addImportPath(QStringLiteral("qrc:/"));
        return made;
    }();
    return *engine;
}

// Declared ahead for the panel below. The default for the note stands here because the definition
// may not repeat it; the profile window relies on it, as its reports carry no note.
QCoro::Task<FeedbackOutcome> sendFeedbackThrough(QPointer<AppModel> model, QString runID, FeedbackVerdict verdict,
                                                 std::optional<QString> note = std::nullopt);

// The floating panel with its views joined to the model's correction session; the
// returned controller keeps the whole panel alive.
std::shared_ptr<PanelController> makeStandardPanel(AppModel &model)
{
    Clock &clock = *model.services().clock;
    // The panel brings its own standard services; only the two callbacks that need the model are
    // set here.
    PanelSessionAdapter::Services services =
        CorrectionPanel::standardServices(clock, &model.container(), &model.listen());
    QPointer<AppModel> weak(&model);
    services.seeAll = [weak] {
        if (!weak)
            return;
        // The page is set before the window opens: a new profile window can then take it as its
        // start page, and one already built hears of it through profileStartPageChanged.
        weak->setProfileStartPage(ProfilePage::today());
        weak->windows().open(WindowKind::profile);
    };
    services.sendFeedback = [weak](QString runID, FeedbackVerdict verdict, std::optional<QString> note) {
        return sendFeedbackThrough(weak, std::move(runID), verdict, std::move(note));
    };
    auto panel = std::make_shared<CorrectionPanel>(viewEngine(), model.session(), model.prefs(), clock,
                                                   std::move(services), std::make_shared<QtPanelScreens>());
    // The pointer leads to the controller but shares ownership of the panel. Handing out a
    // separate owner for the controller would let the panel go at the end of this function.
    return std::shared_ptr<PanelController>(panel, &panel->controller());
}

SyncControl &syncControl(AppModel &model);

SettingsWindow::Services settingsServices(AppModel &model)
{
    // Only openProfile is guarded against a model that is gone. The other services are plain
    // pointers, some into the model, so they must not be used after it.
    QPointer<AppModel> weak(&model);
    SettingsWindow::Services services;
    services.prefs = &model.prefs();
    services.router = &model.router();
    services.context = &model.container().mainContext();
    // The model's services keep ownership of the defaults and the shortcuts; the window only
    // borrows them.
    services.standardDefaults = model.services().standardDefaults.get();
    services.shortcuts = model.services().shortcuts.get();
    services.grabber = model.services().hotkeys;
    services.access = &AccessibilityStatus::shared();
    services.loginItem = &Platform::loginItem();
    services.reminder = &model.drillReminder();
    services.clock = model.services().clock;
    services.openProfile = [weak] { if (weak) weak->windows().open(WindowKind::profile); };
    services.sync = &syncControl(model);
    return services;
}

// The drill window's ways out, and its answers to the service.
DrillViewModel::Routes drillRoutes(AppModel &model)
{
    QPointer<AppModel> weak(&model);
    DrillViewModel::Routes routes;
    routes.close = [weak] { if (weak) weak->windows().close(WindowKind::drill); };
    routes.sendAnswer = [weak](std::optional<qint64> id, QString answer) {
        if (weak)
            weak->sendDrillAnswer(id, std::move(answer));
    };
    return routes;
}

// A report from the profile window, through the model's outbox.
QCoro::Task<FeedbackOutcome> sendFeedbackThrough(QPointer<AppModel> model, QString runID, FeedbackVerdict verdict,
                                                 std::optional<QString> note)
{
    // The arguments are taken by value because they must live in the coroutine across the wait:
    // the profile window passes a reference to its run ID that may end sooner. The model is
    // checked before use and not touched again after the wait.
    if (!model)
        co_return FeedbackOutcome::queued();
    QCoro::Task<FeedbackOutcome> sending = model->sendFeedback(std::move(runID), verdict, std::move(note));
    co_return co_await std::move(sending);
}

// What the settings' Advanced pane sees of the model's sync.
class ModelSyncControl final : public SyncControl
{
public:
    explicit ModelSyncControl(AppModel &model)
        : SyncControl(&model)
        , m_model(&model)
    {
        // Both model signals become the one changed(), so a listener has to read syncing() and
        // lastSyncError() again to learn which moved.
        connect(&model, &AppModel::syncingChanged, this, &SyncControl::changed);
        connect(&model, &AppModel::lastSyncErrorChanged, this, &SyncControl::changed);
    }

    bool syncing() const override { return m_model && m_model->syncing(); }
    std::optional<QString> lastSyncError() const override
    {
        return m_model ? m_model->lastSyncError() : std::nullopt;
    }
    void sync() override
    {
        if (m_model)
            m_model->sync();
    }

private:
    // Null by the time a dying model deletes its children, so the methods above then answer "not
    // syncing" and "no error".
    QPointer<AppModel> m_model;
};

SyncControl &syncControl(AppModel &model)
{
    // One control per model: the first call makes it as the model's child, later calls find it
    // there, and it is deleted with the model. Opening the settings again therefore adds no second
    // set of connections.
    if (auto *made = model.findChild<ModelSyncControl *>(QString(), Qt::FindDirectChildrenOnly))
        return *made;
    return *new ModelSyncControl(model);
}

// The popover under the tray item; its rows reach the model.
std::unique_ptr<QWidget> makeStandardPopover(AppModel &model)
{
    QPointer<AppModel> weak(&model);
    MenuBarViewModel::Routes routes;
    routes.checkText = [weak] { if (weak) weak->checkText(); };
    routes.openWindow = [weak](WindowKind kind) { if (weak) weak->windows().open(kind); };
    routes.closePopover = [weak] { if (weak) weak->statusBar().closePopover(); };
    routes.quit = [weak] { if (weak) weak->quit(); };
    // A function rather than a fixed text, so each call reads the current combination. It gives an
    // empty text when the model or the shortcuts are missing, or when no combination is set.
    routes.checkTextShortcut = [weak]() -> QString {
        if (!weak || !weak->services().shortcuts)
            return {};
        const std::optional<QKeyCombination> shortcut = weak->services().shortcuts->shortcut(ShortcutName::checkText);
        return shortcut ? ShortcutText::display(*shortcut) : QString();
    };
    // Only a build with a feed address has an update check.
    if (const QUrl feed = Brand::updateFeedURL(); feed.isValid())
        routes.checkForUpdates = [feed] { UpdatePrompt::checkAndTell(LiveAPIClient::warmSession(), feed); };
    return LearningWindows::popover(viewEngine(), model.container().mainContext(), model.prefs(), model.router(),
                                    *model.services().clock, std::move(routes));
}

// The windows whose views exist; the others are empty frames for now.
std::unique_ptr<QWidget> makeStandardWindow(WindowKind kind, AppModel &model)
{
    QPointer<AppModel> weak(&model);
    // Filled for each kind of window, but only onboarding and consent take it. One case runs per
    // call, so it is moved from at most once.
    FirstRunRoutes routes;
    routes.closeOnboarding = [weak] { if (weak) weak->windows().close(WindowKind::onboarding); };
    routes.closeConsent = [weak] { if (weak) weak->windows().close(WindowKind::consent); };
    routes.openConsent = [weak] { if (weak) weak->windows().open(WindowKind::consent); };
    routes.checkText = [weak] { if (weak) weak->checkText(); };
    routes.refreshRouter = [weak] { if (weak) weak->router().refresh(); };
    switch (kind) {
    case WindowKind::onboarding: {
        FirstRunWindows::Services services;
        services.prefs = &model.prefs();
        services.shortcuts = model.services().shortcuts.get();
        services.grabber = model.services().hotkeys;
        services.access = &AccessibilityStatus::shared();
        services.loginItem = &Platform::loginItem();
        return FirstRunWindows::onboarding(viewEngine(), services, std::move(routes));
    }
    case WindowKind::consent:
        return FirstRunWindows::consent(viewEngine(), model.prefs(), std::move(routes));
    case WindowKind::settings:
        return SettingsWindow::make(viewEngine(), settingsServices(model));
    case WindowKind::drill:
        return LearningWindows::drill(viewEngine(), model.container().mainContext(), model.prefs(),
                                      *model.services().clock, drillRoutes(model));
    case WindowKind::profile: {
        ProfileRoutes profileRoutes;
        // The page another part of the program asked for, once.
        profileRoutes.takeStartPage = [weak]() -> std::optional<ProfilePage> {
            if (!weak)
                return std::nullopt;
            // Reading the page also clears it, so a page asked for once does not come back the
            // next time the window asks.
            const std::optional<ProfilePage> page = weak->profileStartPage();
            weak->setProfileStartPage(std::nullopt);
            return page;
        };
        profileRoutes.copyText = [](const QString &text) { Platform::clipboard().setText(text); };
        profileRoutes.tryAgainFromMemory = [weak](const RecentCheck &check) {
            if (weak)
                weak->tryAgainFromMemory(check);
        };
        profileRoutes.sendFeedback = [weak](const QString &runID, FeedbackVerdict verdict) {
            return sendFeedbackThrough(weak, runID, verdict);
        };
        std::unique_ptr<QWidget> window = ProfileWindow::make(viewEngine(), model.container().mainContext(),
                                                              model.prefs(), *model.services().clock,
                                                              std::move(profileRoutes));
        // The view model belongs to the window just made; without one there is nothing to tell of
        // later page requests.
        if (ProfileViewModel *profile = ProfileWindow::viewModel(window.get())) {
            // The view model is the connection's context: the connection ends when it is
            // destroyed, which keeps the captured raw pointer from being used afterwards.
            QObject::connect(&model, &AppModel::profileStartPageChanged, profile, [profile, weak] {
                // An empty page is no request. This also covers a change caused by takeStartPage
                // clearing the page, which would otherwise ask for it again.
                if (weak && weak->profileStartPage())
                    profile->startPageRequested();
            });
        }
        return window;
    }
    // No view is built here for the remaining kinds; the caller gets null and has to cope with it.
    default:
        return nullptr;
    }
}

} // namespace

AppServices AppServices::standard()
{
    AppServices services;
    services.clock = &Clock::system();
    services.text = &TextBridge::shared();
    services.trust = &Platform::trustCheck();
    services.systemEvents = &Platform::systemEvents();
    // The defaults and the hotkey grabber must both be set before the shortcuts are made, which
    // dereference them below.
    services.standardDefaults = SettingsValues::openStandardDomain();
    services.hotkeys = &Platform::hotkeyGrabber();
    services.notifications = &Platform::notifications();
    // This copy goes into the deleter. The shortcuts are deleted first and the deleter's copy is
    // let go after that, so the settings are still there while the shortcuts are being destroyed,
    // even if services.standardDefaults was dropped earlier.
    std::shared_ptr<QSettings> defaults = services.standardDefaults;
    // The shortcuts keep their combinations in the standard domain: it lives as long as they do.
    services.shortcuts = std::shared_ptr<GlobalShortcuts>(new GlobalShortcuts(*services.hotkeys, *defaults),
                                                          [defaults](GlobalShortcuts *shortcuts) { delete shortcuts; });
    services.backends = APIRouter::Backends::standard();
    // Nothing is made yet: each call of this function gives a new offline client.
    services.backends.makeOffline = [] {
        return std::make_shared<FakeAPIClient>(offlineLatency, true, Clock::system());
    };
    services.speechAudio = std::make_shared<QtSpeechAudio>();
    // Only the functions are stored, so no view and no QML engine is made until one of them is
    // called with a model.
    services.makePanel = makeStandardPanel;
    services.makeWindow = makeStandardWindow;
    services.makePopover = makeStandardPopover;
    // Asks the event loop to end and returns; code after the call still runs.
    services.quit = [] { QCoreApplication::quit(); };
    return services;
}
