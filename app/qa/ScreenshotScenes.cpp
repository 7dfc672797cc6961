/*
 * Lists what a screenshot run does, as data and small functions: panel states, translate states,
 * windows and the changes between them. Building the list touches no model; an entry's function
 * gets the session or the Run only when the entry is carried out. Order matters, because the
 * scenes share one correction session, the preferences, the empty container and the stored
 * settings tab, and the entries between scenes change these for the scenes that follow.
 */
#include "app/qa/ScreenshotScenes.h"

#include "app/qa/ScreenshotFixtures.h"
#include "app/services/Preferences.h"
#include "app/session/CorrectionSession.h"
#include "app/settings/SettingsPane.h"
#include "app/settings/SettingsViewModel.h"
#include "app/settings/SettingsWindow.h"
#include "app/shell/AppModel.h"
#include "app/shell/StandardWindows.h"
#include "app/store/ModelContainer.h"
#include "app/windows/FirstRunWindows.h"
#include "app/windows/LearningWindows.h"
#include "app/windows/ProfileWindow.h"
#include "app/windows/ShortcutText.h"
#include "app/services/GlobalShortcuts.h"
#include "core/models/APIError.h"
#include "core/models/TranslateStub.h"
#include "core/system/PrintfFormat.h"

#include <QWidget>

namespace ScreenshotScenes {
namespace {

// The sample texts of the panel scenes.
const QString officeEmoji = QStringLiteral("yesterday i go to office and my manager say me the meeting is cancel 😅");
const QString office = QStringLiteral("yesterday i go to office and my manager say me the meeting is cancel");
const QString longText = QStringLiteral(
    "hi sorry for late answer, yesterday i go to office very early because my manager say me we have important "
    "meeting with the new customer from germany but when i arrive nobody is there and they tell me the meeting is "
    "cancel, so i wait two hour for nothing and i am very tired now 😅");
const QString sayIt = QStringLiteral("eglenmene bak canim, yarin konusuruz ❤️");
const QString mixed =
    QStringLiteral("one day i'm waiting to you in istanbul. demek istedigim: seni istanbulda gormek istiyorum");
const QString comingTomorrow = QStringLiteral("you are coming tomorrow?");
const QString goodPerson = QStringLiteral("he is a good");
const QString atTheBar = QStringLiteral("i saw her yesterday at the bar she look tired");
const QString bank = QStringLiteral("she young and she work in a bank");
const QString everyPeople = QStringLiteral("i saw every people not you");

const QString loopMeIn = QStringLiteral("Could you loop me in on the thread?");

const QString slack = QStringLiteral("Slack");
const QString whatsApp = QStringLiteral("WhatsApp");

// For the default path of PanelScene: `direct` stays empty and `offline` false. Without a fixture
// the picture shows the staged answer as it is.
PanelScene staged(QString name, std::optional<QString> app, QString input,
                  std::function<void(CorrectionSession &)> fixture = {})
{
    PanelScene scene;
    scene.name = std::move(name);
    scene.app = std::move(app);
    scene.input = std::move(input);
    scene.fixture = std::move(fixture);
    return scene;
}

// App, input and fixture stay empty, so `set` alone decides the state. The session may still hold
// what the scene before it left, which is why the lambdas below begin with a reset.
PanelScene direct(QString name, std::function<void(CorrectionSession &)> set)
{
    PanelScene scene;
    scene.name = std::move(name);
    scene.direct = std::move(set);
    return scene;
}

// A run streaming `streamed` so far, with no source.
std::function<void(CorrectionSession &)> streaming(QString streamed)
{
    // Captures the text by value, since the function outlives this call. The reset goes first so
    // that it can't undo the fields set after it. An empty `streamed` gives the skeleton scene:
    // already streaming, with no text yet.
    return [streamed](CorrectionSession &session) {
        session.reset(std::nullopt);
        session.setInput(bank);
        session.setMode(InputMode::check);
        session.setStreamed(streamed);
        session.setPhase(CorrectionPhase::streaming());
    };
}

// Sets just the shortcut route and leaves the others at their defaults. The route looks the
// shortcut up each time it is called, and its shared pointer keeps the shortcuts alive as long as
// the route exists. No shortcuts object, or no shortcut set, gives an empty string.
MenuBarViewModel::Routes popoverRoutes(AppModel &model)
{
    MenuBarViewModel::Routes routes;
    std::shared_ptr<GlobalShortcuts> shortcuts = model.services().shortcuts;
    routes.checkTextShortcut = [shortcuts]() -> QString {
        const std::optional<QKeyCombination> shortcut =
            shortcuts ? shortcuts->shortcut(ShortcutName::checkText) : std::nullopt;
        return shortcut ? ShortcutText::display(*shortcut) : QString();
    };
    return routes;
}

// Only the container varies between callers, so the filled and the first-run popover differ in
// their stored data alone. The flags are set before the window is shown because Qt hides a visible
// window when they change. `clock` is dereferenced and must be set.
std::unique_ptr<QWidget> popover(Run &run, ModelContainer &container)
{
    AppModel &model = run.model;
    std::unique_ptr<QWidget> window =
        LearningWindows::popover(StandardWindows::engine(), container.mainContext(), model.prefs(), model.router(),
                                 *model.services().clock, popoverRoutes(model));
    // As the tray shows it: no frame, its rounded outline the picture's edge.
    window->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    return window;
}

std::unique_ptr<QWidget> drill(Run &run, ModelContainer &container, std::optional<DrillViewModel::Preset> preset)
{
    AppModel &model = run.model;
    // No routes: the shot sends no answer anywhere.
    return LearningWindows::drill(StandardWindows::engine(), container.mainContext(), model.prefs(),
                                  *model.services().clock, {}, std::move(preset));
}

// Null when the model has no window factory or the factory gives none, so the caller must be ready
// for a null window. The size is fixed per scene and not left to the window's default.
std::unique_ptr<QWidget> profile(Run &run, QSize size)
{
    std::unique_ptr<QWidget> window = run.model.services().makeWindow
        ? run.model.services().makeWindow(WindowKind::profile, run.model)
        : nullptr;
    if (window)
        window->resize(size);
    return window;
}

// `step` counts from 0, one below the number in the scene's name. Both services must be present,
// otherwise the result is null.
std::unique_ptr<QWidget> onboarding(Run &run, int step)
{
    AppModel &model = run.model;
    if (!model.services().shortcuts || !model.services().hotkeys)
        return nullptr;
    return FirstRunWindows::onboarding(StandardWindows::engine(), StandardWindows::firstRunServices(model), {}, step);
}

// Changes a local copy of the services. The window gets a bare pointer to the run's settings
// domain, which therefore has to outlive it.
std::unique_ptr<QWidget> settings(Run &run)
{
    SettingsWindow::Services services = StandardWindows::settingsServices(run.model);
    services.standardDefaults = run.windowDefaults.get();
    // Nothing is armed from a shot.
    services.reminder = nullptr;
    return SettingsWindow::make(StandardWindows::engine(), services);
}

} // namespace

// Makes a fresh list on each call. The numbers in the names are labels, not the run order: 30 to
// 33 come right after 01, and 25 before 21. A name is also the picture's file name, so it has to
// be unique, and the filter matches its start: "05" selects both streaming scenes, "05-" only
// 05-panel-streaming. The meaning preference is switched on before its scenes and off after them,
// so a new scene must be placed on the right side of both entries.
std::vector<Step> steps()
{
    std::vector<Step> made{
        staged(QStringLiteral("01-panel-check"), slack, officeEmoji),
        TranslateScene{QStringLiteral("30-translate-result"), TranslateStub::sample(),
                       ScreenshotFixtures::translateResult},
        TranslateScene{QStringLiteral("31-translate-empty"), QString(), {}},
        TranslateScene{QStringLiteral("32-translate-loading"), TranslateStub::sample(),
                       ScreenshotFixtures::translateLoading},
        TranslateScene{QStringLiteral("33-translate-not-on-server"), loopMeIn, ScreenshotFixtures::translateNotOnServer},
        // Back in fix mode whether or not the translate scenes ran.
        BetweenScenes{[](Run &run) { run.model.route(TextMode::fix); }},
        staged(QStringLiteral("01b-panel-long-text"), slack, longText),
        staged(QStringLiteral("02-panel-say-it"), whatsApp, sayIt),
        staged(QStringLiteral("03-panel-mixed"), whatsApp, mixed),
        staged(QStringLiteral("04-panel-try-again"), slack, office, ScreenshotFixtures::tryAgainChecked),
        staged(QStringLiteral("04l-panel-try-again-hint"), slack, office, ScreenshotFixtures::tryAgainHint),
        staged(QStringLiteral("04m-panel-try-again-writing"), slack, office, ScreenshotFixtures::tryAgainWriting),
        staged(QStringLiteral("04b0-panel-actions-closed"), whatsApp, comingTomorrow),
        staged(QStringLiteral("04b-panel-actions-menu"), whatsApp, comingTomorrow, ScreenshotFixtures::actionsOpen),
        staged(QStringLiteral("04c-panel-explain-more"), slack, officeEmoji, ScreenshotFixtures::explainMore),
        staged(QStringLiteral("04d-panel-wrong"), slack, officeEmoji, ScreenshotFixtures::feedbackOpen),
        staged(QStringLiteral("04e-panel-wrong-sent"), slack, officeEmoji, ScreenshotFixtures::feedbackSent),
        staged(QStringLiteral("04f-panel-did-you-mean"), slack, goodPerson, ScreenshotFixtures::didYouMean),
        staged(QStringLiteral("04g-panel-did-you-mean-picked"), slack, goodPerson,
               ScreenshotFixtures::didYouMeanPicked),
        BetweenScenes{[](Run &run) { run.model.prefs().setShowMeaning(true); }},
        staged(QStringLiteral("04h-panel-meaning-check"), slack, atTheBar, ScreenshotFixtures::meaningOfCheck),
        staged(QStringLiteral("04i-panel-meaning-say-it"), whatsApp, sayIt),
        staged(QStringLiteral("04j-panel-meaning-did-you-mean"), slack, goodPerson,
               ScreenshotFixtures::meaningOfDidYouMean),
        BetweenScenes{[](Run &run) { run.model.prefs().setShowMeaning(false); }},
        staged(QStringLiteral("04k-panel-wrong-meaning"), slack, goodPerson, ScreenshotFixtures::feedbackWrongMeaning),
        BetweenScenes{[](Run &run) { run.model.session().feedbackPreset.reset(); }},
        direct(QStringLiteral("05b-panel-skeleton"), streaming(QString())),
        direct(QStringLiteral("05-panel-streaming"), streaming(QStringLiteral("she is young and she"))),
        direct(QStringLiteral("06-panel-typing-empty"),
               [](CorrectionSession &session) {
                   session.reset(std::nullopt);
                   session.setPhase(CorrectionPhase::input());
               }),
        [] {
            // `staged` has no parameter for the offline flag, so a lambda called on the spot makes
            // the scene and sets it.
            PanelScene offline = staged(QStringLiteral("07-panel-offline"), std::nullopt, comingTomorrow);
            offline.offline = true;
            return offline;
        }(),
        direct(QStringLiteral("08-panel-error"),
               [](CorrectionSession &session) {
                   session.reset(std::nullopt);
                   session.setInput(everyPeople);
                   // The text comes from APIError itself, so the picture follows the program's own
                   // wording for a 429 answer.
                   const APIError capped = APIError::http(429, QStringLiteral("capped"), QString());
                   session.setPhase(CorrectionPhase::failed(capped.errorDescription()));
               }),
        direct(QStringLiteral("09-panel-reading-selection"), ScreenshotFixtures::readingSelection),

        WindowScene{QStringLiteral("10-menubar"), [](Run &run) { return popover(run, run.model.container()); }},
        WindowScene{QStringLiteral("11-menubar-first-run"),
                    [](Run &run) { return popover(run, *run.emptyContainer); }},
        WindowScene{QStringLiteral("12-drill-prompt"),
                    [](Run &run) {
                        return drill(run, run.model.container(),
                                     DrillViewModel::Preset{QStringLiteral("i want to learn"), false});
                    }},
        WindowScene{QStringLiteral("13-drill-revealed"),
                    [](Run &run) {
                        return drill(run, run.model.container(), DrillViewModel::Preset{std::nullopt, true});
                    }},
        WindowScene{QStringLiteral("14-drill-empty"),
                    [](Run &run) { return drill(run, *run.emptyContainer, std::nullopt); }},
        WindowScene{QStringLiteral("15b-profile-today"),
                    [](Run &run) {
                        run.model.setProfileStartPage(ProfilePage::today());
                        return profile(run, QSize(860, 560));
                    }},
        WindowScene{QStringLiteral("15-profile-overview"), [](Run &run) { return profile(run, QSize(860, 640)); }},
        WindowScene{QStringLiteral("16-profile-empty"),
                    [](Run &run) -> std::unique_ptr<QWidget> {
                        AppModel &model = run.model;
                        // Built directly because the model's window factory takes no container,
                        // and this scene needs the empty one. The entry after it frees that
                        // container, so a scene that reads it has to stand before that point; a
                        // later one would dereference null.
                        std::unique_ptr<QWidget> window =
                            ProfileWindow::make(StandardWindows::engine(), run.emptyContainer->mainContext(),
                                                model.prefs(), *model.services().clock, {});
                        window->resize(820, 520);
                        return window;
                    }},
        BetweenScenes{[](Run &run) { run.emptyContainer.reset(); }},
    };

    // Step 0 gives "17-onboarding-step1" and step 3 "20-onboarding-step4". The lambda copies
    // `step`, as the loop variable is gone when the window is built.
    for (int step = 0; step < 4; ++step) {
        made.push_back(WindowScene{PrintfFormat::format("%02d-onboarding-step%d", 17 + step, step + 1),
                                   [step](Run &run) { return onboarding(run, step); }});
    }
    made.push_back(WindowScene{QStringLiteral("25-ai-consent"), [](Run &run) -> std::unique_ptr<QWidget> {
                                   return run.model.services().makeWindow
                                       ? run.model.services().makeWindow(WindowKind::consent, run.model)
                                       : nullptr;
                               }});
    // Two entries per pane: the first stores the pane's raw value, the second builds the window.
    // The write goes to the run's own domain, the one that `settings` hands over as the standard
    // defaults. For i = 0 the name is "21-settings-" followed by the raw value.
    const QList<SettingsPane> &panes = SettingsPanes::all();
    for (int i = 0; i < panes.size(); ++i) {
        const QString raw = SettingsPanes::rawValue(panes[i]);
        made.push_back(BetweenScenes{[raw](Run &run) { run.windowDefaults->setValue(SettingsViewModel::tabKey, raw); }});
        made.push_back(WindowScene{PrintfFormat::format("%02d-settings-", 21 + i) + raw, settings});
    }
    return made;
}

// Read from steps() so that the names can't drift from the list. Entries between scenes have no
// name and match no branch. A new named alternative in Step needs its own branch here; without one
// the code still compiles and its scenes are left out.
QStringList names()
{
    QStringList all;
    for (const Step &step : steps()) {
        if (const auto *panel = std::get_if<PanelScene>(&step))
            all.append(panel->name);
        else if (const auto *translate = std::get_if<TranslateScene>(&step))
            all.append(translate->name);
        else if (const auto *window = std::get_if<WindowScene>(&step))
            all.append(window->name);
    }
    return all;
}

} // namespace ScreenshotScenes
