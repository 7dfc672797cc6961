#pragma once

#include "app/panel/PanelController.h"
#include "app/platform/SystemEvents.h"
#include "app/platform/fake/FakeClipboard.h"
#include "app/platform/fake/FakeDesktopApps.h"
#include "app/platform/fake/FakeHotkeyGrabber.h"
#include "app/platform/fake/FakeKeySender.h"
#include "app/platform/fake/FakeSelectionReader.h"
#include "app/platform/fake/FakeTrustCheck.h"
#include "app/services/GlobalShortcuts.h"
#include "app/services/Preferences.h"
#include "app/services/SettingsValues.h"
#include "app/services/TextBridge.h"
#include "app/session/CorrectionSession.h"
#include "app/shell/AppModel.h"
#include "app/store/ModelContainer.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TempSettings.h"
#include "tests/support/TestAPI.h"

#include <functional>

// The panel's window as the controller sees it, in memory.
class FakePanelSurface final : public PanelSurface
{
public:
    QRect rect{0, 0, 620, 160};
    bool visible = false;
    double alpha = 1;
    int shows = 0;
    int activations = 0; // shows that took the keyboard focus
    // Run at each show (with whether it takes the keyboard focus) and each hide.
    std::function<void(bool)> onOrderFront;
    std::function<void()> onOrderOut;
    QRect frame() const override { return rect; }
    void setFrame(const QRect &frame) override { rect = frame; }
    bool isVisible() const override { return visible; }
    bool isExposed() const override { return visible; }
    double opacity() const override { return alpha; }
    void setOpacity(double opacity) override { alpha = opacity; }
    void layOut() override { }
    double contentHeight() const override { return 200; }
    void orderFront(bool activate) override
    {
        visible = true;
        ++shows;
        activations += int(activate);
        if (onOrderFront)
            onOrderFront(activate);
    }
    void orderOut() override
    {
        visible = false;
        if (onOrderOut)
            onOrderOut();
    }
    void renderUnmapped() override { }
    QQuickWindow *quickWindow() const override { return nullptr; }
    void setListener(PanelSurfaceListener *) override { }
};

class OneScreen final : public PanelScreens
{
public:
    QList<Screen> screens() const override { return {{QRect(0, 0, 1280, 800), QRect(0, 0, 1280, 800)}}; }
    int primaryIndex() const override { return 0; }
    QPoint mouse() const override { return {640, 400}; }
};

// The desktop's sleep and wake, emitted by the test.
class TestSystemEvents final : public SystemEvents
{
};

// The application model over fakes of the whole desktop: scratch settings, an in-memory
// store, a fake clock, a scripted service, and a panel that never maps a window but takes
// the desktop's keyboard focus as it shows.
struct AppModelFixture
{
    TempSettings settings;
    FakeClock clock;
    FakeDesktopApps desktop;
    FakeSelectionReader selection;
    FakeClipboard clipboard;
    FakeKeySender keys;
    FakeTrustCheck trust;
    FakeHotkeyGrabber hotkeys;
    TestSystemEvents events;
    TextBridge text{desktop, selection, clipboard, keys, trust, clock};
    std::shared_ptr<TestAPI> liveAPI = std::make_shared<TestAPI>();
    std::shared_ptr<TestAPI> offlineAPI = std::make_shared<TestAPI>();
    std::shared_ptr<QSettings> standard = SettingsValues::openStandardDomain();
    std::shared_ptr<GlobalShortcuts> shortcuts = std::make_shared<GlobalShortcuts>(hotkeys, *standard);
    FakePanelSurface *surface = nullptr;
    // Runs each time the panel shows, after it took the keyboard focus (when it does).
    std::function<void()> onPanelShown;
    int quits = 0;
    std::unique_ptr<AppModel> model;

    static inline const DesktopApp editor{QStringLiteral("Editor"), QStringLiteral("editor"), 777, 0x400001};

    AppModelFixture() { build(); }
    // Waits that the model's end cancelled resume on a later turn: let them, while the
    // clock and the fakes they use still exist.
    ~AppModelFixture()
    {
        model.reset();
        settle();
    }

    AppServices services()
    {
        AppServices s;
        s.clock = &clock;
        s.text = &text;
        s.trust = &trust;
        s.systemEvents = &events;
        s.standardDefaults = standard;
        s.hotkeys = &hotkeys;
        s.shortcuts = shortcuts;
        auto live = liveAPI;
        auto offline = offlineAPI;
        s.backends.clock = &clock;
        s.backends.makeLive = [live](const QUrl &, const QString &) { return live; };
        s.backends.makeOffline = [offline] { return offline; };
        s.makePanel = [this](AppModel &m) {
            auto controller = std::make_shared<PanelController>(
                [this]() -> std::unique_ptr<PanelSurface> {
                    auto made = std::make_unique<FakePanelSurface>();
                    made->onOrderFront = [this](bool activate) {
                        if (activate)
                            desktop.ownWindowFocused = true;
                        if (onPanelShown)
                            onPanelShown();
                    };
                    made->onOrderOut = [this] { desktop.ownWindowFocused = false; };
                    surface = made.get();
                    return made;
                },
                std::make_shared<OneScreen>(), *m.services().clock);
            CorrectionSession *run = &m.session();
            controller->setHooks(PanelController::Hooks{
                .cancelRun = [run] { run->cancel(); },
                .actionsOpen = [run] { return run->showActions(); },
                .closeActions = [run] { run->setShowActions(false); },
            });
            return controller;
        };
        s.quit = [this] { ++quits; };
        return s;
    }

    // Settings: the scratch suite, onboarding done and consent asked and given.
    void build()
    {
        model.reset();
        auto prefs = std::make_unique<Preferences>(SettingsValues::openDomain(Preferences::scratchSuite),
                                                   [] { return QStringList(); });
        prefs->setBaseURL(QStringLiteral("http://127.0.0.1:9/"));
        prefs->setOnboardingDone(true);
        prefs->setAiConsentAsked(true);
        prefs->setAiConsentVersion(1);
        model = std::make_unique<AppModel>(std::move(prefs), makeModelContainer(true), services());
    }

    // The editor is frontmost with `selected` as its selection.
    void selectInEditor(std::optional<QString> selected)
    {
        desktop.front = editor;
        desktop.apps = {editor};
        selection.text = std::move(selected);
    }

    CorrectionSession &session() { return model->session(); }
    bool panelVisible() const { return surface && surface->visible; }

    bool waitForPhase(CorrectionPhase::Kind kind)
    {
        return AsyncTest::waitUntil([&] { return session().phase().is(kind); });
    }
    // Moves the clock on until the selection read and its clipboard restore are over.
    bool finishSelectionRead()
    {
        for (int step = 0; step < 200; ++step) {
            settle();
            if (clock.pendingSleeps() == 0)
                return true;
            clock.advance(std::chrono::milliseconds(50));
        }
        return false;
    }

    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
};

inline CorrectionResult answer(const QString &corrected)
{
    return CorrectionResult(CorrectionResult::Status::ok, InputMode::check, corrected,
                            Mistake(QStringLiteral("goed"), QStringLiteral("went"), QStringLiteral("verb_tense"),
                                    QStringLiteral("geçmiş zaman"), QStringLiteral("past tense")),
                            std::nullopt, {}, std::nullopt);
}

inline TestAPI::Script answerScript(const QString &corrected)
{
    return TestAPI::Script{{StreamEvent::delta(corrected), StreamEvent::result(answer(corrected)),
                            StreamEvent::saved(std::nullopt),
                            StreamEvent::done(120, 40, QStringLiteral("run-1"))},
                           nullptr};
}
