#include "app/shell/AppModel.h"

#include "app/panel/PanelController.h"
#include "app/platform/SystemEvents.h"
#include "app/platform/TrustCheck.h"
#include "app/services/GlobalShortcuts.h"
#include "app/services/Preferences.h"
#include "app/session/CorrectionSession.h"
#include "app/session/SessionRecording.h"
#include "app/shell/StatusItemController.h"
#include "app/store/ModelContainer.h"
#include "core/system/Clock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAppWake, "ai.tessolt.fexlo.mac.wake")
Q_LOGGING_CATEGORY(lcApp, "ai.tessolt.fexlo.mac.app")

namespace {

// The saved outbox: a JSON array of reports. Anything else reads as an empty outbox.
QList<FeedbackRequest> readOutbox(const QSettings &defaults)
{
    const QByteArray data = defaults.value(AppModel::feedbackOutboxKey).toString().toUtf8();
    const QJsonDocument document = QJsonDocument::fromJson(data);
    if (!document.isArray())
        return {};
    QList<FeedbackRequest> pending;
    try {
        for (const QJsonValue &value : document.array()) {
            if (!value.isObject())
                return {};
            pending.append(FeedbackRequest::fromJson(value.toObject()));
        }
    } catch (const std::exception &) {
        return {};
    }
    return pending;
}

} // namespace

AppModel::AppModel(std::unique_ptr<Preferences> prefs, std::unique_ptr<ModelContainer> container,
                   AppServices services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_prefs(std::move(prefs))
    , m_container(std::move(container))
{
    if (!m_services.clock)
        m_services.clock = &Clock::system();
    if (!m_services.standardDefaults)
        m_services.standardDefaults = std::make_shared<QSettings>();

    std::shared_ptr<QSettings> defaults = m_services.standardDefaults;
    m_feedbackOutbox = std::make_shared<FeedbackOutbox>(readOutbox(*defaults), [defaults](const QList<FeedbackRequest> &list) {
        QJsonArray array;
        for (const FeedbackRequest &request : list)
            array.append(request.toJson());
        defaults->setValue(feedbackOutboxKey, QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
    });

    m_router = std::make_unique<APIRouter>(*m_prefs, m_services.backends);

    QPointer<AppModel> self(this);
    m_session = std::make_unique<CorrectionSession>(
        *m_router, *m_prefs,
        [self](CorrectionSession &session, const CorrectionResult &result, std::optional<qint64> mistakeID) -> qint64 {
            if (!self)
                return 0;
            return recordSessionResult(session, result, mistakeID, self->m_container->mainContext(),
                                       self->m_services.clock->now());
        });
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
    m_router.reset();
}

std::shared_ptr<FexloAPI> AppModel::feedbackClient() const
{
    if (m_prefs->aiConsentVersion() > 0)
        return m_router->live();
    return nullptr;
}

QCoro::Task<void> AppModel::submitFeedback(std::shared_ptr<FeedbackOutbox> outbox, FeedbackRequest request,
                                           std::shared_ptr<FexloAPI> client, CancellationToken token)
{
    try {
        co_await outbox->submit(std::move(request), std::move(client), token);
    } catch (const OperationCancelled &) {
    }
}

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
        m_windows = std::make_unique<WindowManager>(*this, m_services.makeWindow);
    return *m_windows;
}

StatusItemController &AppModel::statusBar()
{
    if (!m_statusBar)
        m_statusBar = std::make_unique<StatusItemController>(*this);
    return *m_statusBar;
}

void AppModel::setPanelMode(TextMode mode)
{
    if (m_panelMode == mode)
        return;
    m_panelMode = mode;
    Q_EMIT panelModeChanged();
}

bool AppModel::panelVisible() const
{
    return m_panel && m_panel->isVisible();
}

void AppModel::start()
{
    if (m_services.qa.seedDemoProfile)
        m_services.qa.seedDemoProfile(*this);
    panel().warmUp();
    m_router->startLoop();
    statusBar().installStatusItem();
    installKeyMonitor();
    applyPause();
    if (m_services.systemEvents && !m_wakeObserved) {
        m_wakeObserved = true;
        connect(m_services.systemEvents, &SystemEvents::didWake, this, &AppModel::onWake);
    }
    if (!m_prefs->onboardingDone())
        windows().open(WindowKind::onboarding);
    else if (!m_prefs->aiConsentAsked())
        windows().open(WindowKind::consent);
}

void AppModel::onWake()
{
    if (panelVisible())
        m_panel->close();
    if (m_panel)
        m_panel->forgetCorner();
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

void AppModel::applyPause()
{
    if (m_resumeTask)
        m_resumeTask->cancel();
    const QDateTime now = m_services.clock->now();
    if (const std::optional<double> remaining = m_prefs->pause().remaining(now)) {
        if (m_services.shortcuts)
            m_services.shortcuts->disable({ShortcutName::checkText});
        m_resumeTask = std::make_unique<CancellationSource>();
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
    if (!model || token.isCancelled())
        co_return;
    model->m_prefs->setPause(PauseState());
    model->applyPause();
}

void AppModel::pauseForMenu()
{
    m_prefs->setPause(PauseState::pause(m_services.clock->now(), menuPauseSeconds));
    applyPause();
}

void AppModel::resume()
{
    m_prefs->setPause(PauseState());
    applyPause();
}

void AppModel::quit()
{
    if (m_services.quit)
        m_services.quit();
}
