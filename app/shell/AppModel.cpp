/*
 * Owns the parts the application shares, from the router and the sessions to the feedback outbox,
 * the panel and the windows, and joins them with callbacks. The constructor builds the parts that
 * need no window; the panel, window manager, status item and drill reminder are made on first use.
 * start() then brings up the loops and the wake handler. Waiting work runs in coroutines that hold
 * the model weakly or own what they need. Feedback, drill answers, speech and sync each check the
 * AI consent version before they use the live client.
 */
#include "app/shell/AppModel.h"

#include "app/panel/PanelController.h"
#include "app/platform/SystemEvents.h"
#include "app/platform/TrustCheck.h"
#include "app/services/DrillReminder.h"
#include "app/services/GlobalShortcuts.h"
#include "app/services/Preferences.h"
#include "app/session/CorrectionSession.h"
#include "app/session/MistakeSync.h"
#include "app/session/SessionRecording.h"
#include "app/session/TranslateSession.h"
#include "app/session/UserErrorText.h"
#include "app/shell/AppStatusModel.h"
#include "app/shell/KeyringNotice.h"
#include "app/shell/StatusItemController.h"
#include "app/speech/AlignedSpeechPlayer.h"
#include "app/store/ModelContainer.h"
#include "app/store/StoreQueries.h"
#include "core/system/Clock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAppWake, "ai.tessolt.fexlo.mac.wake")
Q_LOGGING_CATEGORY(lcApp, "ai.tessolt.fexlo.mac.app")

namespace {

QList<FeedbackRequest> readOutbox(const QSettings &defaults)
{
    return FeedbackOutbox::decodeSaved(defaults.value(AppModel::feedbackOutboxKey).toString());
}

} // namespace

AppModel::AppModel(std::unique_ptr<Preferences> prefs, std::unique_ptr<ModelContainer> container,
                   AppServices services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_prefs(std::move(prefs))
    , m_container(std::move(container))
{
    // Both fallbacks are filled in here so that the rest of the class can use the clock and the
    // settings without a null test.
    if (!m_services.clock)
        m_services.clock = &Clock::system();
    if (!m_services.standardDefaults)
        m_services.standardDefaults = std::make_shared<QSettings>();

    m_listen = std::make_unique<AlignedSpeechPlayer>(m_services.speechAudio, *m_services.clock);

    // The save callback holds the settings, not the model: the outbox can outlive the model during
    // a send and must still be able to store its list.
    std::shared_ptr<QSettings> defaults = m_services.standardDefaults;
    m_feedbackOutbox = std::make_shared<FeedbackOutbox>(readOutbox(*defaults), [defaults](const QList<FeedbackRequest> &list) {
        defaults->setValue(feedbackOutboxKey, FeedbackOutbox::encodeSaved(list));
    });

    m_router = std::make_unique<APIRouter>(*m_prefs, m_services.backends);
    KeyringNotice::watch(*m_router);
    // Speech only from the live service, and only with AI consent.
    m_listen->setClient([router = m_router.get(), prefs = m_prefs.get()]() -> std::shared_ptr<SpeechClient> {
        // Tested whenever a client is asked for, so consent given or withdrawn later counts. The
        // raw pointers hold because the destructor drops m_listen before the router, and the
        // preferences go later still.
        if (prefs->aiConsentVersion() <= 0)
            return nullptr;
        return SpeechClient::live(router->live());
    });

    QPointer<AppModel> self(this);
    m_session = std::make_unique<CorrectionSession>(
        *m_router, *m_prefs,
        [self](CorrectionSession &session, const CorrectionResult &result, std::optional<qint64> mistakeID) -> qint64 {
            if (!self)
                return 0;
            return recordSessionResult(session, result, mistakeID, self->m_container->mainContext(),
                                       self->m_services.clock->now());
        });
    m_session->clock = m_services.clock;
    m_translate = std::make_unique<TranslateSession>(*m_router, *m_prefs);
    m_session->onRetry = [self](CorrectionSession &session, bool correct) {
        if (!self)
            return;
        if (const std::optional<CorrectionResult> result = session.result())
            recordRetryResult(*result, correct, self->m_container->mainContext());
    };
    m_session->onPickAlternative = [self](CorrectionSession &session, qint64 index,
                                          const CorrectionResult::Alternative &alternative) {
        if (!self)
            return;
        const std::optional<QString> runID = session.runID();
        if (!runID)
            return;
        FeedbackRequest request(*runID, FeedbackVerdict::pickedAlternative, std::nullopt,
                                FeedbackRequest::Choice(index, alternative.label, alternative.sentence));
        submitFeedback(self->m_feedbackOutbox, std::move(request), self->feedbackClient(), self->m_lifetime.token());
    };
}

AppModel::~AppModel()
{
    // Cancelling comes first, so waits and requests under way learn of the end while the parts
    // they use still stand.
    m_lifetime.cancel();
    if (m_selectionRead)
        m_selectionRead->cancel();
    if (m_resumeTask)
        m_resumeTask->cancel();
    // The owners of windows go first; the session before the router it runs on.
    m_statusBar.reset();
    m_windows.reset();
    m_panel.reset();
    m_keyMonitor.reset();
    m_session.reset();
    m_translate.reset();
    m_listen.reset();
    m_router.reset();
}

// Null without consent, and also when the router has no live service. The callers pass the null on
// to the outbox instead of dropping the request.
std::shared_ptr<FexloAPI> AppModel::feedbackClient() const
{
    if (m_prefs->aiConsentVersion() > 0)
        return m_router->live();
    return nullptr;
}

// Everything arrives by value, so the coroutine needs no model once it has suspended. A cancelled
// send is answered as queued, not as an error.
QCoro::Task<FeedbackOutcome> AppModel::submitFeedback(std::shared_ptr<FeedbackOutbox> outbox, FeedbackRequest request,
                                                      std::shared_ptr<FexloAPI> client, CancellationToken token)
{
    // The outbox is shared so that it outlives a model that goes mid-send.
    try {
        auto submitting = outbox->submit(std::move(request), std::move(client), token);
        co_return co_await std::move(submitting);
    } catch (const OperationCancelled &) {
        co_return FeedbackOutcome::queued();
    }
}

// Made on first use. makePanel must be set, since it has no fallback as the window factory does.
// Closing the panel also cancels a selection read in progress.
PanelController &AppModel::panel()
{
    // The panel's maker joins it to the session (its hooks cancel the run on close).
    if (!m_panel) {
        m_panel = m_services.makePanel(*this);
        connect(m_panel.get(), &PanelController::closed, this, [this] {
            if (m_selectionRead)
                m_selectionRead->cancel();
        });
    }
    return *m_panel;
}

WindowManager &AppModel::windows()
{
    if (!m_windows)
        m_windows = std::make_unique<WindowManager>(*m_prefs, [this](WindowKind kind) {
            std::unique_ptr<QWidget> window = m_services.makeWindow ? m_services.makeWindow(kind, *this) : nullptr;
            return window ? std::move(window) : WindowManager::placeholderWindow(kind);
        });
    return *m_windows;
}

StatusItemController &AppModel::statusBar()
{
    if (!m_statusBar)
        m_statusBar = std::make_unique<StatusItemController>(std::make_unique<AppStatusModel>(*this));
    return *m_statusBar;
}

DrillReminder &AppModel::drillReminder()
{
    if (!m_drillReminder) {
        QPointer<AppModel> self(this);
        // The count is taken when the reminder asks, at the clock's time then, and is 0 once the
        // model is gone.
        m_drillReminder = std::make_unique<DrillReminder>(m_services.notifications, *m_services.clock, [self]() -> qint64 {
            return self ? dueCount(self->m_services.clock->now(), self->m_container->mainContext()) : 0;
        });
        if (m_services.systemEvents)
            m_drillReminder->watch(*m_services.systemEvents);
    }
    return *m_drillReminder;
}

void AppModel::setPanelMode(TextMode mode)
{
    // Setting the same mode again emits nothing, so listeners are not told of a change that did
    // not happen. The other setters in this class follow the same rule.
    if (m_panelMode == mode)
        return;
    m_panelMode = mode;
    Q_EMIT panelModeChanged();
}

bool AppModel::panelVisible() const
{
    return m_panel && m_panel->isVisible();
}

// The two flags keep a second call from adding another wake handler or another sync loop. At most
// one window opens at the end: onboarding goes before consent.
void AppModel::start()
{
    if (m_services.qa.seedDemoProfile)
        m_services.qa.seedDemoProfile(*this);
    panel().warmUp();
    m_router->startLoop();
    statusBar().installStatusItem();
    installKeyMonitor();
    // A pause kept in the preferences takes effect here. In the launch sequence the shortcuts are
    // bound by now, so the check shortcut can be switched off.
    applyPause();
    drillReminder().armFromSettings(*m_services.standardDefaults, m_prefs->drillReminderHour());
    if (m_services.systemEvents && !m_wakeObserved) {
        m_wakeObserved = true;
        connect(m_services.systemEvents, &SystemEvents::didWake, this, &AppModel::onWake);
    }
    if (!m_syncLoopStarted) {
        m_syncLoopStarted = true;
        syncLoop(this, m_services.clock, m_lifetime.token());
    }
    if (!m_prefs->onboardingDone())
        windows().open(WindowKind::onboarding);
    else if (!m_prefs->aiConsentAsked())
        windows().open(WindowKind::consent);
}

// A panel that was never made stays unmade, which is why the member is used and not panel(). The
// corner is forgotten for a hidden panel as well.
void AppModel::onWake()
{
    if (panelVisible())
        m_panel->close();
    if (m_panel)
        m_panel->forgetCorner();
    // A pause that ran out while the computer slept ends now, not when the sleeping
    // resume wait (which the suspend held back) comes round.
    applyPause();
    wakePath(this);
}

QCoro::Task<void> AppModel::wakePath(QPointer<AppModel> model)
{
    co_await model->m_router->refresh();
    if (!model)
        co_return;
    const bool live = model->m_router->isLive();
    qCInfo(lcAppWake).noquote() << QStringLiteral("wake path: server ") + (live ? QStringLiteral("live") : QStringLiteral("offline"));
    Q_EMIT model->wakeHandled(live);
}

// ---- pause ----

bool AppModel::isPaused() const
{
    return m_prefs->pause().isPaused(m_services.clock->now());
}

// Brings the check shortcut, the resume wait and the status button in line with the stored pause,
// so a change to the pause has to be followed by this call. The translate shortcut is not touched.
void AppModel::applyPause()
{
    // The old wait goes first; otherwise it could end a newer, longer pause too early.
    if (m_resumeTask)
        m_resumeTask->cancel();
    const QDateTime now = m_services.clock->now();
    if (const std::optional<double> remaining = m_prefs->pause().remaining(now)) {
        if (m_services.shortcuts)
            m_services.shortcuts->disable({ShortcutName::checkText});
        m_resumeTask = std::make_unique<CancellationSource>();
        // Rounded up so that the pause is not cut short: 12.3456 seconds left are 12345.6 ms and
        // become 12346.
        resumeAfter(this, std::chrono::milliseconds(qint64(std::ceil(*remaining * 1000))), m_services.clock,
                    m_resumeTask->token());
    } else if (m_services.shortcuts) {
        m_services.shortcuts->enable({ShortcutName::checkText});
    }
    statusBar().refreshStatusButton();
}

QCoro::Task<void> AppModel::resumeAfter(QPointer<AppModel> model, std::chrono::milliseconds wait, Clock *clock,
                                        CancellationToken token)
{
    try {
        co_await clock->sleep(wait, token);
    } catch (const OperationCancelled &) {
        co_return;
    }
    // Looked at again, since a cancel can come after the sleep has ended but before this runs.
    if (!model || token.isCancelled())
        co_return;
    model->m_prefs->setPause(PauseState());
    // With the pause cleared this enables the shortcut again. It also cancels this wait's own
    // token, which has nothing left to stop.
    model->applyPause();
}

void AppModel::pauseForMenu()
{
    // A pause already running is replaced, so the full length counts again from now.
    m_prefs->setPause(PauseState::pause(m_services.clock->now(), menuPauseSeconds));
    applyPause();
}

void AppModel::resume()
{
    m_prefs->setPause(PauseState());
    applyPause();
}

void AppModel::openPopover()
{
    statusBar().showPopover();
}

void AppModel::quit()
{
    if (m_services.quit)
        m_services.quit();
}

// ---- sync, feedback and drill answers ----

void AppModel::setSyncing(bool value)
{
    if (m_syncing == value)
        return;
    m_syncing = value;
    Q_EMIT syncingChanged();
}

void AppModel::setLastSyncError(const std::optional<QString> &value)
{
    if (m_lastSyncError == value)
        return;
    m_lastSyncError = value;
    Q_EMIT lastSyncErrorChanged();
}

void AppModel::setProfileStartPage(const std::optional<ProfilePage> &page)
{
    if (m_profileStartPage == page)
        return;
    m_profileStartPage = page;
    Q_EMIT profileStartPageChanged();
}

// The gap counts from the end of a pass, so passes do not pile up: if one takes 20 seconds, the
// next starts syncInterval plus 20 seconds after it began.
QCoro::Task<void> AppModel::syncLoop(QPointer<AppModel> model, Clock *clock, CancellationToken token)
{
    std::chrono::milliseconds wait = firstSyncDelay;
    while (model && !token.isCancelled()) {
        try {
            co_await clock->sleep(wait, token);
        } catch (const OperationCancelled &) {
        }
        // A cancelled sleep, swallowed above, ends the loop here before another pass can begin.
        if (!model || token.isCancelled())
            co_return;
        auto pass = model->sync();
        co_await std::move(pass);
        wait = syncInterval;
    }
}

QCoro::Task<void> AppModel::sync()
{
    // The test and the flag are set before anything suspends, so the loop and "Sync Now"
    // never run two passes.
    std::shared_ptr<FexloAPI> client = m_router->live();
    // Refused without an error: missing consent, no live service or a pass under way gives a task
    // that is already finished.
    if (m_prefs->aiConsentVersion() <= 0 || !client || m_syncing)
        return []() -> QCoro::Task<void> { co_return; }();
    setSyncing(true);
    return syncPass(this, std::move(client), m_lifetime.token());
}

// Sends the waiting feedback first and then syncs the mistakes, so an error thrown by the first
// skips the second until a later pass. The coroutine holds the client itself, and tests the model
// again after each wait before using it.
QCoro::Task<void> AppModel::syncPass(QPointer<AppModel> model, std::shared_ptr<FexloAPI> client,
                                     CancellationToken token)
{
    std::optional<QString> failure;
    bool unreachable = false;
    try {
        std::shared_ptr<FeedbackOutbox> outbox = model->m_feedbackOutbox;
        auto flushing = outbox->flush(client, token);
        co_await std::move(flushing);
        if (!model)
            co_return;
        auto mistakes = syncMistakes(client, *model->m_prefs, model->m_container->mainContext(),
                                     model->m_syncBackoff, *model->m_services.clock, token);
        co_await std::move(mistakes);
    } catch (const OperationCancelled &) {
        co_return;
    } catch (const APIError &error) {
        failure = error.errorDescription();
        unreachable = error.is(APIError::Case::Unreachable);
    } catch (...) {
        failure = userErrorText(std::current_exception());
    }
    if (!model)
        co_return;
    // The outcome is set before the flag falls, so a listener to syncingChanged already sees this
    // pass's error, or none after a good pass, and a router marked offline if the server was
    // unreachable.
    model->setLastSyncError(failure);
    if (unreachable)
        model->m_router->markOffline();
    model->setSyncing(false);
}

QCoro::Task<FeedbackOutcome> AppModel::sendFeedback(QString runID, FeedbackVerdict verdict, std::optional<QString> note)
{
    return submitFeedback(m_feedbackOutbox, FeedbackRequest(std::move(runID), verdict, std::move(note), std::nullopt),
                          feedbackClient(), m_lifetime.token());
}

void AppModel::sendDrillAnswer(std::optional<qint64> remoteID, QString answer)
{
    std::shared_ptr<FexloAPI> client = m_router->live();
    // Without a remote ID, consent or a live service the answer is dropped silently; unlike
    // feedback, it has no outbox to wait in.
    if (!remoteID || m_prefs->aiConsentVersion() <= 0 || !client)
        return;
    answerDrill(std::move(client), *remoteID, std::move(answer), m_lifetime.token());
}

QCoro::Task<void> AppModel::answerDrill(std::shared_ptr<FexloAPI> client, qint64 drillID, QString answer,
                                        CancellationToken token)
{
    try {
        auto answering = client->answer(drillID, std::move(answer), token);
        co_await std::move(answering);
    } catch (...) {
        // The answer is neither queued nor retried.
    }
}
