/*
 * Builds the fix-mode panel and wires its parts together: the adapter feeds six view models from
 * the session, and the controller makes the window through a factory and reaches the session
 * through hooks. Key presses in the window pass a filter that hands them to the translate layout
 * or the adapter before any control sees them. The session and the engine are held by reference
 * and must outlive the panel. Construction order matters, because the factory, the hooks and the
 * services refer to members that are filled in step by step.
 */
#include "app/panel/CorrectionPanel.h"

#include "app/panel/AppIconProvider.h"
#include "app/panel/BottomBarModel.h"
#include "app/panel/PanelInputModel.h"
#include "app/panel/PanelViewModel.h"
#include "app/panel/QuickPanelSurface.h"
#include "app/panel/RecentListModel.h"
#include "app/panel/ResultViewModel.h"
#include "app/panel/ScreenChanges.h"
#include "app/panel/StatusLineModel.h"
#include "app/panel/TranslatePanelModel.h"
#include "app/platform/Platform.h"
#include "app/services/AccessibilityStatus.h"
#include "app/services/TextBridge.h"
#include "app/session/CorrectionSession.h"
#include "app/ui/Theme.h"
#include "core/system/ReplaceGate.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickWindow>

namespace {
QCoro::Task<ReplaceOutcome> replaceThroughGate(QString fix, std::optional<SourceContext> target)
{
    // The lambda holds its own copies of the fix and the target, so it doesn't depend on when the
    // gate gets to run it.
    auto body = [fix, target] { return TextBridge::shared().replaceSelection(fix, target); };
    co_return co_await TextBridge::replaceGate().run(body);
}
} // namespace

// Every key press of the panel window goes to the router of the layout on screen before
// any control: the translate layout's while it shows, else the adapter's.
class CorrectionPanel::KeyFilter : public QObject
{
public:
    KeyFilter(PanelSessionAdapter &adapter, CorrectionPanel &panel)
        : QObject(&panel)
        , m_adapter(adapter)
        , m_panel(panel)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Input is taken on what the panel shows for the changes made so far, also when
        // it arrives before the event loop's turn that renews the views.
        const QEvent::Type type = event->type();
        if (type == QEvent::KeyPress || type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease)
            m_adapter.flush();
        if (type == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // Looked up at each key, since the translate layout can be set after the filter is
            // made and can become active or inactive while the window lives.
            TranslatePanelModel *translate = m_panel.translate();
            const bool handled = translate && translate->active()
                                     ? translate->handleKey(key->key(), key->modifiers())
                                     : m_adapter.handleKey(key->key(), key->modifiers());
            // A handled key stops here. Any other goes on to the focused control, which is how
            // ordinary typing reaches the input field.
            if (handled) {
                key->accept();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    PanelSessionAdapter &m_adapter;
    CorrectionPanel &m_panel;
};

// Passes no store to the services; a caller that has one builds them with standardServices and
// uses the other constructor.
CorrectionPanel::CorrectionPanel(QQmlEngine &engine, CorrectionSession &session, Preferences &prefs, Clock &clock,
                                 AlignedSpeechPlayer *listen, QObject *parent)
    : CorrectionPanel(engine, session, prefs, clock, standardServices(clock, nullptr, listen),
                      std::make_shared<QtPanelScreens>(), parent)
{
}

PanelSessionAdapter::Services CorrectionPanel::standardServices(Clock &clock, ModelContainer *store,
                                                                AlignedSpeechPlayer *listen)
{
    // closePanel stays unset here, because closing needs the controller, which the constructor
    // makes later and then fills in.
    PanelSessionAdapter::Services services;
    services.clipboard = &Platform::clipboard();
    services.clock = &clock;
    services.replace = &replaceThroughGate;
    services.store = store;
    services.access = &AccessibilityStatus::shared();
    services.listen = listen;
    return services;
}

CorrectionPanel::CorrectionPanel(QQmlEngine &engine, CorrectionSession &session, Preferences &prefs, Clock &clock,
                                 PanelSessionAdapter::Services services, std::shared_ptr<PanelScreens> screens,
                                 QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_panel(new PanelViewModel(this))
    , m_result(new ResultViewModel(Theme::instance(), this))
    , m_input(new PanelInputModel(this))
    , m_bar(new BottomBarModel(this))
    , m_status(new StatusLineModel(this))
    , m_recent(new RecentListModel(this))
{
    AppIconProvider::install(m_engine);
    auto makeSurface = [this]() -> std::unique_ptr<PanelSurface> {
        // The properties are read when the window is made, so a translate model set later would
        // not be among them.
        auto surface = std::make_unique<QuickPanelSurface>(m_engine, windowProperties());
        // Tested when the factory runs, not when it is defined: m_keys is still null here and is
        // set further down, so a window made before that would have no key router.
        if (m_keys)
            surface->quickWindow()->installEventFilter(m_keys);
        return surface;
    };
    m_controller = std::make_unique<PanelController>(makeSurface, std::move(screens), clock);
    // Only a missing closePanel is filled in, so services that bring their own keep it.
    if (!services.closePanel)
        services.closePanel = [this] { m_controller->close(); };
    // This and the closePanel default have to come before the adapter is made, which moves the
    // services away.
    m_result->setListen(services.listen);
    m_adapter = std::make_unique<PanelSessionAdapter>(
        session, prefs, PanelSessionAdapter::Views{m_panel, m_result, m_input, m_bar, m_status, m_recent}, std::move(services));
    m_keys = new KeyFilter(*m_adapter, *this);

    PanelController::Hooks hooks;
    hooks.cancelRun = [&session] { session.cancel(); };
    // The session's flag alone isn't enough: the list counts as open only in the done phase, so a
    // flag left set in another phase doesn't make the controller think there is a list to close.
    hooks.actionsOpen = [&session] { return session.showActions() && session.phase().is(CorrectionPhase::Kind::done); };
    hooks.closeActions = [&session] { session.setShowActions(false); };
    hooks.refreshTrust = [] { AccessibilityStatus::shared().refresh(); };
    hooks.settleContent = [this] { m_adapter->flush(); };
    m_controller->setHooks(std::move(hooks));

    // A corner remembered on screens that changed may lie off them now.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        auto *screens = new ScreenChanges(*app, this);
        connect(screens, &ScreenChanges::changed, this, [this] { m_controller->forgetCorner(); });
    }
}

// Members are destroyed in reverse order of declaration, so without the reset the adapter would go
// before the controller, whose hooks and window's key filter still refer to it. The view models
// are children of this object and go after both.
CorrectionPanel::~CorrectionPanel()
{
    // The window goes before the models it shows.
    m_controller.reset();
}

QVariantMap CorrectionPanel::windowProperties() const
{
    QVariantMap properties{{QStringLiteral("panel"), QVariant::fromValue(m_panel)},
            {QStringLiteral("result"), QVariant::fromValue(m_result)},
            {QStringLiteral("input"), QVariant::fromValue(m_input)},
            {QStringLiteral("bar"), QVariant::fromValue(m_bar)},
            {QStringLiteral("status"), QVariant::fromValue(m_status)},
            {QStringLiteral("recent"), QVariant::fromValue(m_recent)}};
    // The property is left out, not passed as null, when there is no translate layout.
    if (m_translate)
        properties.insert(QStringLiteral("translate"), QVariant::fromValue(m_translate));
    return properties;
}
