#include "app/panel/PanelSessionAdapter.h"

#include "app/panel/BottomBarModel.h"
#include "app/panel/PanelInputModel.h"
#include "app/panel/PanelViewModel.h"
#include "app/panel/RecentListModel.h"
#include "app/panel/ResultViewModel.h"
#include "app/panel/StatusLineModel.h"
#include "app/platform/Clipboard.h"
#include "app/services/APIRouter.h"
#include "app/services/AccessibilityStatus.h"
#include "app/services/Preferences.h"
#include "app/session/CorrectionSession.h"
#include "app/speech/AlignedSpeechPlayer.h"
#include "app/store/CheckEvent.h"
#include "app/store/DrillMembership.h"
#include "app/store/ModelContainer.h"
#include "app/store/ModelContext.h"
#include "app/store/StoreQueries.h"
#include "core/learning/EnglishFirstStats.h"
#include "core/system/Calendar.h"
#include "core/system/Clock.h"
#include "core/text/Unicode.h"

#include <QMetaMethod>

namespace {
PanelPhase panelPhase(const CorrectionPhase &phase)
{
    switch (phase.kind()) {
    case CorrectionPhase::Kind::input:
        return PanelPhase::input;
    case CorrectionPhase::Kind::reading:
        return PanelPhase::reading;
    case CorrectionPhase::Kind::streaming:
        return PanelPhase::streaming;
    case CorrectionPhase::Kind::done:
        return PanelPhase::done;
    case CorrectionPhase::Kind::failed:
        break;
    }
    return PanelPhase::failed;
}
} // namespace

template<typename View, typename Signal, typename Action>
void PanelSessionAdapter::onView(View *view, Signal signal, Action action)
{
    // The outcome shows in the views before the next input reaches them, whatever order
    // the window system delivers it in: that input is taken on what they show.
    connect(view, signal, this, [this, action](const auto &...args) {
        action(args...);
        flush();
    });
}

PanelSessionAdapter::PanelSessionAdapter(CorrectionSession &session, Preferences &prefs, Views views, Services services,
                                         QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_prefs(prefs)
    , m_views(views)
    , m_services(std::move(services))
{
    // Every observed change of the session renews what the panel shows; the streamed
    // answer, which changes with each small piece, goes to its view alone and at most
    // once a frame.
    const QMetaObject *meta = session.metaObject();
    const QMetaMethod refreshSlot = metaObject()->method(metaObject()->indexOfMethod("refresh()"));
    const QMetaMethod streamed = QMetaMethod::fromSignal(&CorrectionSession::streamedChanged);
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Signal && method.parameterCount() == 0 && method != streamed)
            connect(&session, method, this, refreshSlot);
    }
    m_streamFrame.setSingleShot(true);
    m_streamFrame.setTimerType(Qt::PreciseTimer);
    connect(&m_streamFrame, &QTimer::timeout, this, &PanelSessionAdapter::showStreamed);
    connect(&session, &CorrectionSession::streamedChanged, this, &PanelSessionAdapter::streamedChanged);
    connect(&session, &CorrectionSession::explainInChanged, this, &PanelSessionAdapter::explainInChanged);
    // A record taken out of the drill can be put back only from the answer it was taken
    // out from.
    connect(&session, &CorrectionSession::resultChanged, this, [this] { m_takenOut = {}; });

    m_views.panel->setRunnableActions(runnableActions());
    // What the views ask for is carried out, and the views show its outcome at once (see
    // onView).
    onView(m_views.panel, &PanelViewModel::actionRequested, [this](const QString &id) { runAction(id); });
    onView(m_views.panel, &PanelViewModel::closeActionsRequested, [this] { m_session.setShowActions(false); });
    onView(m_views.panel, &PanelViewModel::finishWhenReadyRequested, [this] { m_session.setReplaceWhenDone(true); });
    onView(m_views.panel, &PanelViewModel::deferredFinishRequested,
           [this](DeferredFinish finish) { finishDeferred(finish); });
    onView(m_views.panel, &PanelViewModel::feedbackRequested,
           [this](FeedbackVerdict verdict, const QString &note) {
               PanelFeedback::send(m_session, verdict, note, m_services.sendFeedback, *m_services.clock,
                                   m_lifetime.token());
           });
    onView(m_views.panel, &PanelViewModel::closeFeedbackRequested, [this] { m_session.setShowFeedback(false); });

    onView(m_views.result, &ResultViewModel::alternativePicked,
           [this](int index) { m_session.pickAlternative(index); });
    onView(m_views.result, &ResultViewModel::explainInPicked,
           [this](ExplainLanguage language) { m_session.setExplainIn(language); });

    onView(m_views.input, &PanelInputModel::inputEdited, [this](const QString &text) {
        m_session.setInput(text);
        // Editing after a result or an error goes back to typing.
        if (m_session.phase().is(CorrectionPhase::Kind::done) || m_session.phase().is(CorrectionPhase::Kind::failed))
            m_session.setPhase(CorrectionPhase::input());
    });
    onView(m_views.input, &PanelInputModel::retryTextEdited, [this](const QString &text) {
        m_session.setRetryText(text);
        m_session.setRetryCorrect(std::nullopt);
        m_session.setRetryScore(std::nullopt);
    });
    onView(m_views.input, &PanelInputModel::fixRequested, [this] {
        if (m_session.phase().is(CorrectionPhase::Kind::reading))
            m_session.setPhase(CorrectionPhase::input());
        m_session.startFix();
    });
    onView(m_views.input, &PanelInputModel::retryRequested, [this] { m_session.startFix(); });
    onView(m_views.input, &PanelInputModel::retryCheckRequested, [this] { m_session.checkRetry(); });

    onView(m_views.bar, &BottomBarModel::goRequested, [this] { m_views.input->submitText(); });
    onView(m_views.bar, &BottomBarModel::cancelRequested, [this] { perform(PanelKeyCommand::cancel); });
    onView(m_views.bar, &BottomBarModel::copyRequested, [this] { copyResult(); });
    onView(m_views.bar, &BottomBarModel::replaceRequested, [this] { replaceInPlace(); });
    onView(m_views.bar, &BottomBarModel::leaveRetryRequested, [this] { perform(PanelKeyCommand::leaveRetry); });
    onView(m_views.bar, &BottomBarModel::checkRetryRequested, [this] { perform(PanelKeyCommand::checkRetry); });
    onView(m_views.bar, &BottomBarModel::actionsToggleRequested,
           [this] { m_session.setShowActions(!m_session.showActions()); });

    if (m_views.recent) {
        m_views.recent->setRetryAvailable(PanelKeyRouter::isBuilt(PanelKeyCommand::previewRecent));
        onView(m_views.recent, &RecentListModel::copyRequested,
               [this](const RecentCheck &check) { copyRecent(check); });
        onView(m_views.recent, &RecentListModel::retryRequested,
               [this](const RecentCheck &check) { m_session.showPreview(check); });
        onView(m_views.recent, &RecentListModel::seeAllRequested,
               [this] { perform(PanelKeyCommand::seeAll); });
    }
    if (AccessibilityStatus *access = m_services.access) {
        const auto followTrust = [this, access] { m_views.input->setTrusted(access->trusted()); };
        connect(access, &AccessibilityStatus::trustedChanged, this, followTrust);
        connect(m_views.input, &PanelInputModel::trustCheckRequested, access, &AccessibilityStatus::refresh);
        followTrust();
    }
    // The recent list, today's counts and the answer's drill status are read again after
    // the store changed.
    if (m_services.store) {
        ModelContext &context = m_services.store->mainContext();
        connect(&context, &ModelContext::didSave, this, &PanelSessionAdapter::storeChanged);
        connect(&context, &ModelContext::failed, this, &PanelSessionAdapter::storeChanged);
        connect(&context, &ModelContext::recovered, this, &PanelSessionAdapter::storeChanged);
    }
    // The status line follows the connection, the level and Listen too.
    connect(&session.router(), &APIRouter::connectionChanged, this, &PanelSessionAdapter::refresh);
    connect(&prefs, &Preferences::levelChanged, this, &PanelSessionAdapter::refresh);
    if (AlignedSpeechPlayer *listen = m_services.listen) {
        connect(listen, &AlignedSpeechPlayer::isLoadingChanged, this, &PanelSessionAdapter::refresh);
        connect(listen, &AlignedSpeechPlayer::failedTextChanged, this, &PanelSessionAdapter::refresh);
    }

    const auto followPrefs = [this] {
        m_views.result->setShowMeaning(m_prefs.showMeaning());
        m_views.input->setAiServicesOff(m_prefs.aiConsentVersion() < 1);
    };
    connect(&prefs, &Preferences::showMeaningChanged, this, followPrefs);
    connect(&prefs, &Preferences::aiConsentVersionChanged, this, followPrefs);
    followPrefs();
    refreshNow();
}

PanelSessionAdapter::~PanelSessionAdapter()
{
    m_lifetime.cancel();
}

PanelRunState PanelSessionAdapter::snapshot(const CorrectionSession &session)
{
    PanelRunState state;
    state.phase = panelPhase(session.phase());
    state.failure = session.phase().message();
    state.input = session.input();
    state.sayItHint = session.sayItHint();
    state.inputMode = session.inputMode();
    state.mode = session.mode();
    state.streamed = session.streamed();
    state.result = session.result();
    state.source = session.source();
    state.explainIn = session.explainIn();
    state.usedOffline = session.usedOffline();
    state.runID = session.runID();
    if (const auto chosen = session.chosenAlternative())
        state.chosenAlternative = int(*chosen);
    state.showFeedback = session.showFeedback();
    state.feedbackPreset = session.feedbackPreset;
    state.showActions = session.showActions();
    state.explainMore = session.explainMore();
    state.retrying = session.retrying();
    state.retryText = session.retryText();
    state.retryHintVisible = session.retryHintVisible();
    state.retryScore = session.retryScore();
    state.replaceWhenDone = session.replaceWhenDone();
    state.intent = session.intent();
    state.diffTokens = session.diffTokens();
    state.diffState = session.diffState();
    state.isLongInput = isLongInput(state.input, state.result);
    return state;
}

bool PanelSessionAdapter::isLongInput(const QString &input, const std::optional<CorrectionResult> &result)
{
    return CorrectionSession::isLongInput(input, result);
}

QStringList PanelSessionAdapter::runnableActions()
{
    return {QStringLiteral("listen"), QStringLiteral("copy-native"), QStringLiteral("retry"),
            QStringLiteral("more"),   QStringLiteral("known"),       QStringLiteral("wrong")};
}

void PanelSessionAdapter::storeChanged()
{
    m_checksStale = true;
    m_drillStatus.reset();
    refresh();
}

void PanelSessionAdapter::reloadChecks(const QDateTime &now)
{
    m_checksStale = false;
    m_loadedDay = Calendar::current().dayOf(now);
    m_recentChecks.clear();
    m_englishFirstToday = 0;
    m_nativeOnlyToday = 0;
    if (!m_services.store)
        return;
    const QDateTime cutoff = Calendar::current().addingDays(now, -eventDays);
    QList<RecentCheck> checks;
    QList<EnglishFirstStats::Event> modes;
    for (const auto &event : m_services.store->mainContext().fetchEventsSince(cutoff)) {
        if (auto check = recentCheck(*event))
            checks.append(*check);
        modes.append({event->date, InputMode::fromRawValue(event->modeRaw).value_or(InputMode::check)});
    }
    m_recentChecks = RecentCheck::latest(checks, RecentListModel::limit);
    const EnglishFirstStats stats(modes, now, Calendar::current());
    m_englishFirstToday = stats.englishFirstToday;
    m_nativeOnlyToday = stats.turkishOnlyToday;
}

DrillStatus PanelSessionAdapter::drillStatusOf(const CorrectionResult &result)
{
    DrillKey key{result.mistake, result.chunk, m_session.drillRevision()};
    if (!m_drillStatus || m_drillStatus->first != key)
        m_drillStatus = std::pair(std::move(key), drillStatus(result, m_services.store->mainContext()));
    return m_drillStatus->second;
}

void PanelSessionAdapter::fillStoredState(PanelRunState &state)
{
    const QDateTime now = m_services.clock->now();
    // A store that fails keeps its runs' records unsaved: nothing tells when they change,
    // so they are read again whenever the phase moves.
    if (m_services.store && m_services.store->mainContext().failure() && state.phase != m_state.phase) {
        m_checksStale = true;
        m_drillStatus.reset();
    }
    // A new day moves the window of days and today's counts.
    const bool reload = m_checksStale || Calendar::current().dayOf(now) != m_loadedDay;
    if (reload)
        reloadChecks(now);
    state.englishFirstToday = m_englishFirstToday;
    state.nativeOnlyToday = m_nativeOnlyToday;
    state.seenCount = m_session.seenCount();
    state.feedbackConfirmation = m_session.feedbackConfirmation();
    state.connectionOffline = m_session.router().connection().kind() == APIRouter::Connection::Kind::offline;
    state.level = m_prefs.level().rawValue();
    if (m_services.listen && state.result)
        state.listen = m_services.listen->statusOf(state.result->corrected);
    state.aiServicesOff = m_prefs.aiConsentVersion() < 1;
    if (state.phase == PanelPhase::done && state.result && m_services.store) {
        const DrillStatus drill = drillStatusOf(*state.result);
        state.inDrill = drill.inDrill;
        state.drillStored = drill.stored;
        // The stored record's count, not the run's: the record may have been put back.
        if (drill.seenCount > 0)
            state.seenCount = drill.seenCount;
    }
    if (m_views.recent) {
        if (reload)
            m_views.recent->setChecks(m_recentChecks, now);
        else
            m_views.recent->setNow(now);
        state.recentCount = int(m_views.recent->items().size());
    }
}

void PanelSessionAdapter::streamedChanged()
{
    if (m_streamFrame.isActive())
        return;
    // The first piece after a pause shows at the next turn of the event loop; pieces
    // that follow within a frame wait for its end.
    const qint64 since = m_sinceStreamShown.isValid() ? m_sinceStreamShown.elapsed() : streamFrame.count();
    m_streamFrame.start(int(std::max<qint64>(0, streamFrame.count() - since)));
}

void PanelSessionAdapter::showStreamed()
{
    m_sinceStreamShown.start();
    // Handed over, not kept: a copy of the answer held here would make the session's
    // next piece copy the whole answer so far.
    m_views.input->setStreamed(m_session.streamed());
}

void PanelSessionAdapter::refresh()
{
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    QMetaObject::invokeMethod(this, &PanelSessionAdapter::flush, Qt::QueuedConnection);
}

void PanelSessionAdapter::flush()
{
    if (m_refreshQueued)
        refreshNow();
}

const PanelRunState &PanelSessionAdapter::state()
{
    flush();
    m_state.streamed = m_session.streamed();
    return m_state;
}

void PanelSessionAdapter::refreshNow()
{
    m_refreshQueued = false;
    // A full renewal shows the streamed answer as it stands.
    m_streamFrame.stop();
    PanelRunState state = snapshot(m_session);
    fillStoredState(state);
    m_state = std::move(state);
    if (m_views.recent)
        m_views.recent->setShown(PanelKeyContext::of(m_state, true).showsRecent);
    if (m_views.status)
        m_views.status->setState(m_state);
    m_views.input->setState(m_state);
    m_views.bar->setState(m_state);
    m_views.result->setState(m_state);
    // Last: a phase change may finish the run on the user's behalf.
    m_views.panel->setState(m_state);
}

void PanelSessionAdapter::explainInChanged()
{
    if (m_session.explainIn() != m_prefs.explainIn())
        m_prefs.chooseExplainIn(m_session.explainIn());
}

bool PanelSessionAdapter::handleKey(int key, Qt::KeyboardModifiers modifiers)
{
    // The key means what the views will show for the changes made so far.
    flush();
    const PanelKeyCommand command =
        PanelKeyRouter::route(PanelKeyContext::of(m_state, m_views.panel->fieldFocused()), key, modifiers);
    // A key whose operation is not in this build stays the focused control's.
    if (command == PanelKeyCommand::none || !PanelKeyRouter::isBuilt(command))
        return false;
    if (PanelKeyContext::of(m_state, false).actionsOpen) {
        // A shortcut shown in the open actions list runs its row as Return would, the
        // list closing first; a row that is not listed (Ctrl+Shift+K with nothing in the
        // drill) leaves the list's own Ctrl+K rule: it closes.
        if (!m_views.panel->runAction(PanelKeyRouter::actionOf(command)))
            m_session.setShowActions(false);
    } else {
        perform(command);
    }
    // The next key is routed on what this one changed.
    flush();
    return true;
}

void PanelSessionAdapter::perform(PanelKeyCommand command)
{
    flush();
    // A failed Listen is told under the result until the user does something else, so
    // that what the next action changes (the drill line, say) shows.
    if (command != PanelKeyCommand::listen && m_services.listen && m_services.listen->failedText())
        m_services.listen->forgetFailure();
    switch (command) {
    case PanelKeyCommand::none:
        return;
    case PanelKeyCommand::submit:
        m_views.input->submit();
        return;
    case PanelKeyCommand::go:
        m_views.input->submitText();
        return;
    case PanelKeyCommand::cancel:
        m_services.closePanel();
        return;
    case PanelKeyCommand::escape:
        if (m_session.showActions() && m_state.phase == PanelPhase::done)
            m_session.setShowActions(false);
        else if (m_session.showFeedback() && m_state.phase == PanelPhase::done)
            m_session.setShowFeedback(false);
        else
            m_services.closePanel();
        return;
    case PanelKeyCommand::finishWhenReady:
        m_views.panel->finishWhenReady();
        return;
    case PanelKeyCommand::copy:
        copyResult();
        return;
    case PanelKeyCommand::replace:
        if (BottomBarModel::canReplace(m_state))
            replaceInPlace();
        return;
    case PanelKeyCommand::copyAndClose:
        copyResult();
        m_services.closePanel();
        return;
    case PanelKeyCommand::leaveRetry:
        m_session.setRetrying(false);
        return;
    case PanelKeyCommand::switchExplainIn:
        m_session.setExplainIn(m_session.explainIn() == ExplainLanguage::native ? ExplainLanguage::en
                                                                                : ExplainLanguage::native);
        return;
    case PanelKeyCommand::toggleActions:
        m_session.setShowActions(!m_session.showActions());
        return;
    case PanelKeyCommand::recentDown:
    case PanelKeyCommand::recentUp:
        if (m_views.recent)
            m_views.recent->moveSelection(command == PanelKeyCommand::recentDown ? 1 : -1);
        return;
    case PanelKeyCommand::copyRecent:
        copyRecent(std::nullopt);
        return;
    case PanelKeyCommand::seeAll:
        m_services.closePanel();
        if (m_services.seeAll)
            m_services.seeAll();
        return;
    case PanelKeyCommand::previewRecent:
        if (m_views.recent) {
            if (const std::optional<RecentCheck> check = m_views.recent->selectedRecent())
                m_session.showPreview(*check);
        }
        return;
    case PanelKeyCommand::checkRetry:
        m_session.checkRetry();
        return;
    case PanelKeyCommand::retry:
        m_session.startRetry();
        return;
    case PanelKeyCommand::pickFirst:
        m_session.pickAlternative(0);
        return;
    case PanelKeyCommand::pickSecond:
        m_session.pickAlternative(1);
        return;
    case PanelKeyCommand::listen:
        toggleListen();
        return;
    case PanelKeyCommand::translate:
        if (m_services.toTranslate)
            m_services.toTranslate();
        return;
    case PanelKeyCommand::saveToDrill:
        toggleSavedToDrill();
        return;
    case PanelKeyCommand::toggleExplainMore:
        // Nothing opens when there is nothing more to explain.
        if (m_session.explainMore() || PanelViewModel::hasMoreToExplain(m_state))
            m_session.setExplainMore(!m_session.explainMore());
        return;
    case PanelKeyCommand::markKnown:
        markAsKnown();
        return;
    case PanelKeyCommand::feedback:
        openFeedback();
        return;
    }
}

void PanelSessionAdapter::toggleSavedToDrill()
{
    if (m_services.store) {
        const auto source = m_session.source();
        DrillAnswer answer{m_session.result(), m_session.input(),
                           source ? std::optional<QString>(source->appName) : std::nullopt, m_session.usedOffline()};
        ::toggleSavedToDrill(answer, m_takenOut, m_prefs, m_services.store->mainContext(), m_services.clock->now());
    }
    m_session.setDrillRevision(m_session.drillRevision() + 1);
}

void PanelSessionAdapter::markAsKnown()
{
    if (m_services.store)
        ::markAsKnown(m_session.result(), m_services.store->mainContext(), m_services.clock->now());
    m_session.setDrillRevision(m_session.drillRevision() + 1);
}

void PanelSessionAdapter::openFeedback()
{
    if (!m_session.runID())
        return;
    m_session.setShowActions(false);
    m_session.setShowFeedback(true);
}

void PanelSessionAdapter::toggleListen()
{
    const auto result = m_session.result();
    if (!m_services.listen || !result)
        return;
    if (m_services.listen->text() == Unicode::trimmedWhitespaceAndNewlines(result->corrected))
        m_services.listen->stop();
    else
        m_services.listen->speak(result->corrected, SpokenLanguage::en);
}

bool PanelSessionAdapter::copyResult()
{
    const auto result = m_session.result();
    if (!result)
        return false;
    m_services.clipboard->setText(Unicode::withoutControls(result->corrected));
    m_views.bar->setCopied(true);
    // Each copy clears the mark after its own wait; a later copy does not extend it.
    clearCopied(QPointer<BottomBarModel>(m_views.bar), m_services.clock, m_lifetime.token());
    return true;
}

QCoro::Task<void> PanelSessionAdapter::clearCopied(QPointer<BottomBarModel> bar, Clock *clock, CancellationToken token)
{
    try {
        // Made outside the co_await: g++ 12 destroys temporaries made inside it twice.
        QCoro::Task<void> wait = clock->sleep(copiedFor, std::move(token));
        co_await std::move(wait);
    } catch (const OperationCancelled &) {
    }
    if (bar)
        bar->setCopied(false);
}

void PanelSessionAdapter::copyRecent(const std::optional<RecentCheck> &check)
{
    const std::optional<RecentCheck> chosen = check ? check : (m_views.recent ? m_views.recent->selectedRecent()
                                                                              : std::nullopt);
    if (!chosen)
        return;
    m_services.clipboard->setText(Unicode::withoutControls(chosen->corrected));
    if (!m_views.recent)
        return;
    m_views.recent->setCopiedID(chosen->id);
    clearRecentCopied(QPointer<RecentListModel>(m_views.recent), chosen->id, m_services.clock, m_lifetime.token());
}

QCoro::Task<void> PanelSessionAdapter::clearRecentCopied(QPointer<RecentListModel> recent, QString id, Clock *clock,
                                                         CancellationToken token)
{
    try {
        QCoro::Task<void> wait = clock->sleep(recentCopiedFor, std::move(token));
        co_await std::move(wait);
    } catch (const OperationCancelled &) {
    }
    // A later copy of another row keeps its own mark.
    if (recent && recent->copiedID() == id)
        recent->setCopiedID(std::nullopt);
}

void PanelSessionAdapter::replaceInPlace()
{
    const auto result = m_session.result();
    if (!result)
        return;
    std::optional<SourceContext> target;
    if (const auto source = m_session.source(); source && source->hadSelection)
        target = source;
    // The check left the selection's surrounding white space out; the paste puts it
    // back, so a selected line keeps its line break (and a text with nothing to fix
    // goes back unchanged).
    const Unicode::TrimmedMargins margins = Unicode::whitespaceAndNewlineMargins(m_session.input());
    const QString fix = margins.leading + result->corrected + margins.trailing;
    // The panel goes first, so that the source application can take the focus back.
    m_services.closePanel();
    runReplace(m_services.replace, fix, target);
}

QCoro::Task<void> PanelSessionAdapter::runReplace(Replace replace, QString fix, std::optional<SourceContext> target)
{
    try {
        // The outcome is not shown: the panel is closed already.
        QCoro::Task<ReplaceOutcome> replacing = replace(std::move(fix), std::move(target));
        (void)co_await std::move(replacing);
    } catch (const std::exception &) {
    }
}

void PanelSessionAdapter::runAction(const QString &id)
{
    if (const PanelKeyCommand command = PanelKeyRouter::commandOf(id); command != PanelKeyCommand::none)
        perform(command);
    else if (id == QLatin1String("copy-native")) {
        const auto result = m_session.result();
        if (result && result->meaningTR)
            m_services.clipboard->setText(*result->meaningTR);
    }
}

void PanelSessionAdapter::finishDeferred(DeferredFinish finish)
{
    m_session.setReplaceWhenDone(false);
    switch (finish) {
    case DeferredFinish::replace:
        replaceInPlace();
        break;
    case DeferredFinish::copyAndClose:
        copyResult();
        m_services.closePanel();
        break;
    case DeferredFinish::none:
    case DeferredFinish::disarm:
        break;
    }
}
