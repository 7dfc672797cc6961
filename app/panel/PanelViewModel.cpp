/*
 * Turns each run state it is given into what the panel's view reads: phase, height, overlays,
 * shortcut layers and the actions list. Most getters compute their answer from the stored state on
 * each call, while the actions list and the field focus are cached so that a change can be
 * detected. A new state is stored first and compared with the old one, and signals go out only for
 * the groups that differ. Requests from the view are checked against the current state and passed
 * on as signals; nothing here carries them out.
 */
#include "app/panel/PanelViewModel.h"

#include "app/panel/ExplainMoreModel.h"

#include "core/text/NativeLanguage.h"
#include "core/text/Unicode.h"

#include <QVariantMap>

namespace {
// The phases with the fixed height and scrolling; input and failed follow their content instead.
bool tall(PanelPhase phase)
{
    return phase == PanelPhase::reading || phase == PanelPhase::streaming || phase == PanelPhase::done;
}

// The failure text counts too: a second failure with another message keeps the phase, yet the view
// must read the text again.
bool sameLayout(const PanelRunState &a, const PanelRunState &b)
{
    return a.phase == b.phase && a.failure == b.failure;
}

// Compares what the overlay and shortcut getters read, so a getter that starts to use another
// field needs it here as well. The input counts only as empty or not: typing on from "a" to "ab"
// notifies nothing, clearing the field does.
bool sameOverlays(const PanelRunState &a, const PanelRunState &b)
{
    return a.phase == b.phase && a.showActions == b.showActions && a.showFeedback == b.showFeedback
        && a.retrying == b.retrying && a.input.isEmpty() == b.input.isEmpty() && a.recentCount == b.recentCount;
}
} // namespace

PanelViewModel::PanelViewModel(QObject *parent)
    : QObject(parent)
{
    // Gives the view a list before the first state arrives.
    m_actions = currentActions();
}

QList<PanelAction> PanelViewModel::currentActions() const
{
    QList<PanelAction> actions = actionsFor(m_state, NativeLanguage::current().nativeName());
    // Until the ids are set nothing is restricted; an empty list, once set, disables every action.
    // The ids can only take away: an action already disabled by the state stays disabled when its
    // id is listed.
    if (m_runnable) {
        for (PanelAction &action : actions)
            action.enabled = action.enabled && m_runnable->contains(action.id);
    }
    return actions;
}

void PanelViewModel::setRunnableActions(const QStringList &ids)
{
    m_runnable = ids;
    auto actions = currentActions();
    if (actions != m_actions) {
        m_actions = std::move(actions);
        Q_EMIT actionsChanged();
    }
}

void PanelViewModel::setState(const PanelRunState &state)
{
    // The new state is in place before the first signal, so a slot that calls a getter sees the
    // new values.
    const PanelRunState old = std::exchange(m_state, state);
    const bool phaseMoved = old.phase != state.phase;
    // The actions list first: a layout that opens with this change (the list shown
    // together with the result) finds its rows in place.
    auto actions = currentActions();
    if (actions != m_actions) {
        m_actions = std::move(actions);
        Q_EMIT actionsChanged();
    }
    if (!sameLayout(old, state))
        Q_EMIT phaseChanged();
    if (!sameOverlays(old, state))
        Q_EMIT overlaysChanged();
    // The field has the keys while typing and while a result is rewritten from memory,
    // also when both changed at once (a recent check opened for a rewrite).
    if (phaseMoved || old.retrying != state.retrying)
        setFieldFocused(state.phase == PanelPhase::input || (state.retrying && state.phase == PanelPhase::done));
    // Looked at only when the phase moves: asking for the early finish in the middle of streaming
    // fires nothing until the next phase arrives.
    if (phaseMoved) {
        const DeferredFinish finish = deferredFinish(state.phase, state.replaceWhenDone, state.source);
        if (finish != DeferredFinish::none)
            Q_EMIT deferredFinishRequested(finish);
    }
}

QString PanelViewModel::phaseName() const
{
    switch (m_state.phase) {
    case PanelPhase::input:
        return QStringLiteral("input");
    case PanelPhase::reading:
        return QStringLiteral("reading");
    case PanelPhase::streaming:
        return QStringLiteral("streaming");
    case PanelPhase::done:
        return QStringLiteral("done");
    // Leaves the switch for the return below, so the function has a value on every path.
    case PanelPhase::failed:
        break;
    }
    return QStringLiteral("failed");
}

int PanelViewModel::fixedHeight() const
{
    return tall(m_state.phase) ? tallHeight : 0;
}

bool PanelViewModel::scrollable() const
{
    return tall(m_state.phase);
}

bool PanelViewModel::actionsVisible() const
{
    return m_state.showActions && m_state.phase == PanelPhase::done;
}

bool PanelViewModel::feedbackVisible() const
{
    return m_state.showFeedback && m_state.phase == PanelPhase::done;
}

// An open actions list or feedback card takes these shortcuts away, and so does a rewrite from
// memory, during which the field has the keys.
bool PanelViewModel::resultShortcutsActive() const
{
    return m_state.phase == PanelPhase::done && !m_state.retrying && !feedbackVisible() && !actionsVisible();
}

bool PanelViewModel::recentShortcutsActive() const
{
    return m_state.phase == PanelPhase::input && m_state.input.isEmpty() && m_state.recentCount > 0;
}

bool PanelViewModel::finishWhenReadyActive() const
{
    return m_state.phase == PanelPhase::reading || m_state.phase == PanelPhase::streaming;
}

void PanelViewModel::setFieldFocused(bool focused)
{
    // Setting the same value again stays silent, so the view is notified only of real changes.
    if (m_fieldFocused == focused)
        return;
    m_fieldFocused = focused;
    Q_EMIT fieldFocusedChanged();
}

QVariantList PanelViewModel::actionList() const
{
    return toList(m_actions);
}

QVariantList PanelViewModel::searchActions(const QString &query) const
{
    // Searches the cached list, so the results carry the same enabled flags as the full one.
    return toList(filtered(m_actions, query));
}

void PanelViewModel::closeActions()
{
    Q_EMIT closeActionsRequested();
}

QList<PanelAction> PanelViewModel::filtered(const QList<PanelAction> &actions, const QString &query)
{
    // Both sides are lower-cased: " LIS " becomes "lis" and keeps "Listen". A query of blanks
    // alone becomes empty, which every title contains, so the whole list stays.
    const QString needle = Unicode::lowercased(Unicode::trimmedWhitespaceAndNewlines(query));
    QList<PanelAction> kept;
    for (const PanelAction &action : actions) {
        if (Unicode::lowercased(action.title).contains(needle))
            kept.append(action);
    }
    return kept;
}

QVariantList PanelViewModel::toList(const QList<PanelAction> &actions)
{
    QVariantList list;
    for (const PanelAction &action : actions) {
        // The view reads entries by these key names, so renaming one here means changing its
        // readers too.
        list.append(QVariantMap{{QStringLiteral("id"), action.id},
                                {QStringLiteral("title"), action.title},
                                {QStringLiteral("symbol"), action.symbol},
                                {QStringLiteral("keys"), action.keys},
                                {QStringLiteral("destructive"), action.destructive},
                                {QStringLiteral("enabled"), action.enabled}});
    }
    return list;
}

QList<PanelAction> PanelViewModel::actionsFor(const PanelRunState &state, const QString &nativeName)
{
    const auto &result = state.result;
    QList<PanelAction> actions;
    actions.append({QStringLiteral("listen"), QStringLiteral("Listen"), QStringLiteral("IconSayIt"),
                    {QStringLiteral("Ctrl"), QStringLiteral("P")}});
    // Without a result, or with one that has no such meaning, there is nothing to copy and the
    // entry is left out.
    if (result && result->meaningTR)
        actions.append({QStringLiteral("copy-native"), QStringLiteral("Copy ") + nativeName,
                        QStringLiteral("doc.on.doc"), {}});
    actions.append({QStringLiteral("retry"), QStringLiteral("Try again"), QStringLiteral("IconTryAgain"),
                    {QStringLiteral("Ctrl"), QStringLiteral("R")}});
    // Offered only when the longer explanation has something to show.
    if (hasMoreToExplain(state))
        actions.append({QStringLiteral("more"),
                        QStringLiteral("Explain ") + (state.explainMore ? QStringLiteral("less") : QStringLiteral("more")),
                        QStringLiteral("IconSpark"), {QStringLiteral("Ctrl"), QStringLiteral("E")}});
    // Needs both a drill and a result that holds a mistake or a chunk.
    if (result && (result->mistake || result->chunk) && state.inDrill)
        actions.append({QStringLiteral("known"), QStringLiteral("Mark as known"), QStringLiteral("IconFix"),
                        {QStringLiteral("Ctrl"), QStringLiteral("Shift"), QStringLiteral("K")}});
    PanelAction wrong{QStringLiteral("wrong"), QStringLiteral("Wrong?"), QStringLiteral("IconWrongMeaning"),
                      {QStringLiteral("Ctrl"), QStringLiteral("!")}};
    // Stays in the list without a run id, but disabled; the entries above are left out instead
    // when their condition fails.
    wrong.enabled = state.runID.has_value();
    actions.append(wrong);
    return actions;
}

bool PanelViewModel::hasMoreToExplain(const PanelRunState &state)
{
    // The result is tested first because the call after it dereferences the optional.
    return state.result
        && !ExplainMoreModel::rows(*state.result, state.explainIn, NativeLanguage::current()).isEmpty();
}

DeferredFinish PanelViewModel::deferredFinish(PanelPhase newPhase, bool replaceWhenDone,
                                              const std::optional<SourceContext> &source)
{
    if (!replaceWhenDone)
        return DeferredFinish::none;
    // With the finish asked for, reading to streaming keeps waiting. Done replaces when the source
    // had a selection, and copies and closes when it had none or there is no source. Going back to
    // input or failing disarms, so the request can't carry over to a later run.
    switch (newPhase) {
    case PanelPhase::reading:
    case PanelPhase::streaming:
        return DeferredFinish::none;
    case PanelPhase::done:
        return source && source->hadSelection ? DeferredFinish::replace : DeferredFinish::copyAndClose;
    case PanelPhase::input:
    case PanelPhase::failed:
        break;
    }
    return DeferredFinish::disarm;
}

bool PanelViewModel::runAction(const QString &id)
{
    // Looks in the cached list, so an id that is unknown, left out for this run or disabled gives
    // false and emits nothing. Returning straight after the signals matters: a slot may set a new
    // state, which replaces the list being walked.
    for (const PanelAction &action : m_actions) {
        if (action.id == id && action.enabled) {
            // The list closes before the action runs.
            Q_EMIT closeActionsRequested();
            Q_EMIT actionRequested(id);
            return true;
        }
    }
    return false;
}

void PanelViewModel::finishWhenReady()
{
    // Checked again on arrival, since the run may have finished or failed before the key press
    // gets here.
    if (finishWhenReadyActive())
        Q_EMIT finishWhenReadyRequested();
}

void PanelViewModel::sendFeedback(int verdict, const QString &note)
{
    // The view sends a plain number; one that matches no known verdict is dropped, as is any
    // verdict sent while the feedback card isn't showing.
    for (const FeedbackVerdict choice : FeedbackVerdict::allCases()) {
        if (int(FeedbackVerdict::Value(choice)) == verdict && feedbackVisible()) {
            Q_EMIT feedbackRequested(choice, note);
            return;
        }
    }
}

void PanelViewModel::closeFeedback()
{
    Q_EMIT closeFeedbackRequested();
}
