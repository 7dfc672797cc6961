#pragma once

#include "app/panel/PanelFeedback.h"
#include "app/panel/PanelKeyRouter.h"
#include "app/panel/PanelRunState.h"
#include "app/panel/PanelViewModel.h"
#include "app/services/SourceContext.h"
#include "app/store/DrillMembership.h"
#include "core/learning/RecentCheck.h"
#include "core/system/Cancellation.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

class AccessibilityStatus;
class AlignedSpeechPlayer;
class BottomBarModel;
class CheckEvent;
class Clipboard;
class ModelContainer;
class RecentListModel;
class StatusLineModel;
class Clock;
class CorrectionSession;
class PanelInputModel;
class Preferences;
class ResultViewModel;

// Joins one CorrectionSession to the panel's view models: every change of the session
// becomes a new PanelRunState for the views, and what the views and the keys ask for
// (fix, copy, replace, close, finish when ready, switch the explanation language ...)
// is carried out on the session and the desktop. Main thread only.
class PanelSessionAdapter : public QObject
{
    Q_OBJECT

public:
    struct Views
    {
        PanelViewModel *panel = nullptr;
        ResultViewModel *result = nullptr;
        PanelInputModel *input = nullptr;
        BottomBarModel *bar = nullptr;
        StatusLineModel *status = nullptr;
        RecentListModel *recent = nullptr;
    };
    // Pastes the fix over the target's selection; runs inside the application's replace gate.
    using Replace = std::function<QCoro::Task<ReplaceOutcome>(QString fix, std::optional<SourceContext> target)>;
    struct Services
    {
        Clipboard *clipboard = nullptr;
        Clock *clock = nullptr;
        Replace replace;
        // Closes the panel (which also cancels the run).
        std::function<void()> closePanel;
        // Reads the fix aloud (the application's one player); none: Listen does nothing.
        AlignedSpeechPlayer *listen = nullptr;
        // The stored checks (the recent list, today's counts) and the drill; none in
        // some tests.
        ModelContainer *store = nullptr;
        // "See all": the panel is closed and today's page of the profile opens.
        std::function<void()> seeAll;
        // The desktop's answer to whether selections can be read; none in some tests.
        AccessibilityStatus *access = nullptr;
        // Hands a feedback report to the application's outbox; none: the card's Send
        // does nothing.
        PanelFeedback::Send sendFeedback;
        // Tab in the editor: the panel turns to translate mode with the typed text.
        std::function<void()> toTranslate;
    };

    // How long "Copied" shows after a copy, and on a copied recent row.
    static constexpr std::chrono::milliseconds copiedFor{1200};
    static constexpr std::chrono::milliseconds recentCopiedFor{1500};
    // How far back the panel reads the stored checks.
    static constexpr int eventDays = 30;
    // The streamed answer reaches the view at most once a frame, however many pieces
    // arrive in between.
    static constexpr std::chrono::milliseconds streamFrame{16};

    PanelSessionAdapter(CorrectionSession &session, Preferences &prefs, Views views, Services services,
                        QObject *parent = nullptr);
    ~PanelSessionAdapter() override;

    // What the panel shows of a session.
    static PanelRunState snapshot(const CorrectionSession &session);
    // The result has an explained mistake and the input has more than 22 words.
    static bool isLongInput(const QString &input, const std::optional<CorrectionResult> &result);
    // The actions of the actions list that this build carries out.
    static QStringList runnableActions();

    // The state the views show, brought up to date first (the streamed answer as it now
    // stands, which reaches the view a frame at a time).
    const PanelRunState &state();
    // Renews the views now when a renewal waits for the event loop's next turn: before
    // the panel is measured and shown, or a key is routed on what it shows.
    void flush();

    // A key press in the panel window: routes it and carries it out. False when the key
    // is not the panel's, so that the focused control gets it.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);
    void perform(PanelKeyCommand command);

    // Puts the fix on the clipboard and shows "Copied" for a moment. Without a result
    // nothing is copied and nothing claims it was; returns whether it copied.
    bool copyResult();
    // Closes the panel and pastes the fix over the source's selection through the
    // replace gate. Nothing without a result.
    void replaceInPlace();
    // Copies a recent check's fix (the selected one without `check`) and marks its row.
    void copyRecent(const std::optional<RecentCheck> &check);
    // Starts reading the fix aloud, or stops when the player already reads it.
    void toggleListen();
    // The store actions on the answer on show: save it to the drill or take it out, and
    // mark it as known. Both raise the session's drill revision, even when nothing changed.
    void toggleSavedToDrill();
    void markAsKnown();
    // "Wrong?": opens the feedback card when the run has the service's id.
    void openFeedback();

private Q_SLOTS:
    // Asks for a renewal of the views at the event loop's next turn: the changes of one
    // turn (a reset alone sets a dozen fields) cost one renewal.
    void refresh();

private:
    void refreshNow();
    // Joins a view's request to what carries it out; the views are renewed right after.
    template<typename View, typename Signal, typename Action>
    void onView(View *view, Signal signal, Action action);
    // Reads the stored checks of the last days again: the recent list and today's counts.
    void reloadChecks(const QDateTime &now);
    // What the store says of the answer's record; asked again only when the store, the
    // drill or the answer changed.
    DrillStatus drillStatusOf(const CorrectionResult &result);
    void storeChanged();
    void streamedChanged();
    void showStreamed();
    void explainInChanged();
    void runAction(const QString &id);
    void finishDeferred(DeferredFinish finish);
    static QCoro::Task<void> clearCopied(QPointer<BottomBarModel> bar, Clock *clock, CancellationToken token);
    static QCoro::Task<void> clearRecentCopied(QPointer<RecentListModel> recent, QString id, Clock *clock,
                                               CancellationToken token);
    void fillStoredState(PanelRunState &state);
    static QCoro::Task<void> runReplace(Replace replace, QString fix, std::optional<SourceContext> target);

    CorrectionSession &m_session;
    Preferences &m_prefs;
    Views m_views;
    Services m_services;
    PanelRunState m_state;
    bool m_refreshQueued = false;
    // What the panel shows of the stored checks of the last days: the newest few for the
    // recent list and today's counts, read again only after the store saved or failed,
    // or on a new day (and, while the store fails, at each phase change: its unsaved
    // records say no save).
    QList<RecentCheck> m_recentChecks;
    qint64 m_englishFirstToday = 0;
    qint64 m_nativeOnlyToday = 0;
    QDate m_loadedDay;
    bool m_checksStale = true;
    // The drill status of the answer last shown, for that answer at that drill revision.
    struct DrillKey
    {
        std::optional<Mistake> mistake;
        std::optional<Chunk> chunk;
        qint64 drillRevision = 0;
        friend bool operator==(const DrillKey &, const DrillKey &) = default;
    };
    std::optional<std::pair<DrillKey, DrillStatus>> m_drillStatus;
    // Ends the "Copied" waits when the adapter goes.
    CancellationSource m_lifetime;
    // What the last take-out removed from the drill, to put back as it was.
    StoredDrillRecord m_takenOut;
    // The pending hand-over of the streamed answer, and when the last one was.
    QTimer m_streamFrame;
    QElapsedTimer m_sinceStreamShown;
};
