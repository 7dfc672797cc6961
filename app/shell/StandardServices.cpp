#include "app/shell/AppServices.h"

#include "app/panel/CorrectionPanel.h"
#include "app/panel/QuickPanelSurface.h"
#include "app/services/AccessibilityStatus.h"
#include "app/windows/FirstRunWindows.h"
#include "app/platform/Platform.h"
#include "app/services/GlobalShortcuts.h"
#include "app/services/SettingsValues.h"
#include "app/services/TextBridge.h"
#include "app/shell/AppModel.h"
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
    static auto *engine = [] {
        auto *made = new QQmlEngine;
        made->addImportPath(QStringLiteral("qrc:/"));
        return made;
    }();
    return *engine;
}

// The floating panel with its views joined to the model's correction session; the
// returned controller keeps the whole panel alive.
std::shared_ptr<PanelController> makeStandardPanel(AppModel &model)
{
    Clock &clock = *model.services().clock;
    PanelSessionAdapter::Services services = CorrectionPanel::standardServices(clock, &model.container());
    QPointer<AppModel> weak(&model);
    services.seeAll = [weak] {
        if (weak)
            weak->windows().open(WindowKind::profile);
    };
    auto panel = std::make_shared<CorrectionPanel>(viewEngine(), model.session(), model.prefs(), clock,
                                                   std::move(services), std::make_shared<QtPanelScreens>());
    return std::shared_ptr<PanelController>(panel, &panel->controller());
}

// The windows whose views exist; the others are empty frames for now.
std::unique_ptr<QWidget> makeStandardWindow(WindowKind kind, AppModel &model)
{
    QPointer<AppModel> weak(&model);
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
    default:
        return WindowManager::placeholderWindow(kind, model);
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
    services.standardDefaults = SettingsValues::openStandardDomain();
    services.hotkeys = &Platform::hotkeyGrabber();
    std::shared_ptr<QSettings> defaults = services.standardDefaults;
    // The shortcuts keep their combinations in the standard domain: it lives as long as they do.
    services.shortcuts = std::shared_ptr<GlobalShortcuts>(new GlobalShortcuts(*services.hotkeys, *defaults),
                                                          [defaults](GlobalShortcuts *shortcuts) { delete shortcuts; });
    services.backends = APIRouter::Backends::standard();
    services.backends.makeOffline = [] {
        return std::make_shared<FakeAPIClient>(offlineLatency, true, Clock::system());
    };
    services.makePanel = makeStandardPanel;
    services.makeWindow = makeStandardWindow;
    services.quit = [] { QCoreApplication::quit(); };
    return services;
}
