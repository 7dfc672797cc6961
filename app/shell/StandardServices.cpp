#include "app/shell/AppServices.h"

#include "app/panel/PanelController.h"
#include "app/panel/PanelViewModel.h"
#include "app/panel/QuickPanelSurface.h"
#include "app/panel/ResultViewModel.h"
#include "app/platform/Platform.h"
#include "app/services/GlobalShortcuts.h"
#include "app/services/SettingsValues.h"
#include "app/services/TextBridge.h"
#include "app/shell/AppModel.h"
#include "app/ui/Theme.h"
#include "core/client/FakeAPIClient.h"
#include "core/system/Clock.h"

#include <QCoreApplication>
#include <QQmlEngine>

namespace {

// The offline client answers after this pause per streamed word.
constexpr std::chrono::milliseconds offlineLatency{28};

// The floating panel over its Qt Quick window and view models.
std::unique_ptr<PanelController> makeStandardPanel(AppModel &model)
{
    struct Views
    {
        QQmlEngine engine;
        PanelViewModel panel;
        ResultViewModel result{Theme::instance()};
    };
    auto views = std::make_shared<Views>();
    views->engine.addImportPath(QStringLiteral("qrc:/"));
    auto makeSurface = [views]() -> std::unique_ptr<PanelSurface> {
        return std::make_unique<QuickPanelSurface>(
            views->engine, QVariantMap{{QStringLiteral("panel"), QVariant::fromValue(&views->panel)},
                                       {QStringLiteral("result"), QVariant::fromValue(&views->result)}});
    };
    return std::make_unique<PanelController>(std::move(makeSurface), std::make_shared<QtPanelScreens>(),
                                             *model.services().clock);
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
    services.makeWindow = &WindowManager::placeholderWindow;
    services.quit = [] { QCoreApplication::quit(); };
    return services;
}
