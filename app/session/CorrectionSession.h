#pragma once

#include "app/session/CorrectionPhase.h"
#include "app/services/SourceContext.h"
#include "core/models/CorrectionResult.h"
#include "core/models/FeedbackRequest.h"
#include "core/learning/RecentCheck.h"
#include "core/system/Cancellation.h"
#include "core/text/RetryScore.h"
#include "app/session/AnswerDiff.h"
#include "app/session/InputSplit.h"
#include "core/text/WordDiff.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class APIRouter;
class Preferences;
class CancellationSource;
class Clock;

// The one correction the floating panel shows: the text and where it came from, the
// phase of the run, the answer as it streams in and the panel-side state of that answer.
// Observed fields notify only when their value changes. Main thread only.
class CorrectionSession final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString input READ input WRITE setInput NOTIFY inputChanged)
    Q_PROPERTY(bool sayItHint READ sayItHint WRITE setSayItHint NOTIFY sayItHintChanged)
    Q_PROPERTY(CorrectionPhase phase READ phase WRITE setPhase NOTIFY phaseChanged)
    Q_PROPERTY(InputMode mode READ mode NOTIFY modeChanged)
    Q_PROPERTY(QString streamed READ streamed NOTIFY streamedChanged)
    Q_PROPERTY(ExplainLanguage explainIn READ explainIn WRITE setExplainIn NOTIFY explainInChanged)
    Q_PROPERTY(bool usedOffline READ usedOffline NOTIFY usedOfflineChanged)
    Q_PROPERTY(qint64 seenCount READ seenCount NOTIFY seenCountChanged)
    Q_PROPERTY(bool replaceWhenDone READ replaceWhenDone WRITE setReplaceWhenDone NOTIFY replaceWhenDoneChanged)
    Q_PROPERTY(bool showFeedback READ showFeedback WRITE setShowFeedback NOTIFY showFeedbackChanged)
    Q_PROPERTY(bool showActions READ showActions WRITE setShowActions NOTIFY showActionsChanged)
    Q_PROPERTY(bool explainMore READ explainMore WRITE setExplainMore NOTIFY explainMoreChanged)
    Q_PROPERTY(qint64 drillRevision READ drillRevision WRITE setDrillRevision NOTIFY drillRevisionChanged)
    Q_PROPERTY(bool retrying READ retrying WRITE setRetrying NOTIFY retryingChanged)
    Q_PROPERTY(QString retryText READ retryText WRITE setRetryText NOTIFY retryTextChanged)
    Q_PROPERTY(bool retryHintVisible READ retryHintVisible NOTIFY retryHintVisibleChanged)

public:
    // Records a finished check; gives how often its mistake or chunk has been seen.
    using ResultCallback = std::function<qint64(CorrectionSession &, const CorrectionResult &, std::optional<qint64>)>;

    CorrectionSession(APIRouter &router, Preferences &prefs, ResultCallback onResult, QObject *parent = nullptr);
    ~CorrectionSession() override;

    // ---- observed fields ----
    QString input() const { return m_input; }
    void setInput(const QString &value) { assign(m_input, value, &CorrectionSession::inputChanged); }
    bool sayItHint() const { return m_sayItHint; }
    void setSayItHint(bool value) { assign(m_sayItHint, value, &CorrectionSession::sayItHintChanged); }
    CorrectionPhase phase() const { return m_phase; }
    void setPhase(const CorrectionPhase &value) { assign(m_phase, value, &CorrectionSession::phaseChanged); }
    std::optional<SourceContext> source() const { return m_source; }
    void setSource(const std::optional<SourceContext> &value) { assign(m_source, value, &CorrectionSession::sourceChanged); }
    InputMode mode() const { return m_mode; }
    // How the input is written, once known: a long input is read off the main thread.
    std::optional<InputMode> inputMode() const { return m_inputMode; }
    QString streamed() const { return m_streamed; }
    std::optional<CorrectionResult> result() const { return m_result; }
    ExplainLanguage explainIn() const { return m_explainIn; }
    void setExplainIn(ExplainLanguage value) { assign(m_explainIn, value, &CorrectionSession::explainInChanged); }
    bool usedOffline() const { return m_usedOffline; }
    qint64 seenCount() const { return m_seenCount; }
    std::optional<qint64> latencyMs() const { return m_latencyMs; }
    std::optional<qint64> doneMs() const { return m_doneMs; }
    std::optional<ReplaceOutcome> replaceOutcome() const { return m_replaceOutcome; }
    bool replaceWhenDone() const { return m_replaceWhenDone; }
    void setReplaceWhenDone(bool value) { assign(m_replaceWhenDone, value, &CorrectionSession::replaceWhenDoneChanged); }
    std::optional<QString> runID() const { return m_runID; }
    std::optional<qint64> chosenAlternative() const { return m_chosenAlternative; }
    bool showFeedback() const { return m_showFeedback; }
    void setShowFeedback(bool value) { assign(m_showFeedback, value, &CorrectionSession::showFeedbackChanged); }
    std::optional<QString> feedbackConfirmation() const { return m_feedbackConfirmation; }
    void setFeedbackConfirmation(const std::optional<QString> &value)
    {
        assign(m_feedbackConfirmation, value, &CorrectionSession::feedbackConfirmationChanged);
    }
    bool showActions() const { return m_showActions; }
    void setShowActions(bool value) { assign(m_showActions, value, &CorrectionSession::showActionsChanged); }
    bool explainMore() const { return m_explainMore; }
    void setExplainMore(bool value) { assign(m_explainMore, value, &CorrectionSession::explainMoreChanged); }
    qint64 drillRevision() const { return m_drillRevision; }
    void setDrillRevision(qint64 value) { assign(m_drillRevision, value, &CorrectionSession::drillRevisionChanged); }
    bool retrying() const { return m_retrying; }
    void setRetrying(bool value) { assign(m_retrying, value, &CorrectionSession::retryingChanged); }
    QString retryText() const { return m_retryText; }
    void setRetryText(const QString &value) { assign(m_retryText, value, &CorrectionSession::retryTextChanged); }
    std::optional<bool> retryCorrect() const { return m_retryCorrect; }
    void setRetryCorrect(const std::optional<bool> &value) { assign(m_retryCorrect, value, &CorrectionSession::retryCorrectChanged); }
    bool retryHintVisible() const { return m_retryHintVisible; }
    std::optional<RetryScore> retryScore() const { return m_retryScore; }
    void setRetryScore(const std::optional<RetryScore> &value) { assign(m_retryScore, value, &CorrectionSession::retryScoreChanged); }
    std::optional<QString> intent() const { return m_intent; }

    // ---- staged answers (screenshot mode): what a finished run would have set ----
    void setMode(InputMode value) { assign(m_mode, value, &CorrectionSession::modeChanged); }
    void setStreamed(const QString &value) { assign(m_streamed, value, &CorrectionSession::streamedChanged); }
    void setResult(const std::optional<CorrectionResult> &value) { assign(m_result, value, &CorrectionSession::resultChanged); }
    void setUsedOffline(bool value) { assign(m_usedOffline, value, &CorrectionSession::usedOfflineChanged); }
    void setSeenCount(qint64 value) { assign(m_seenCount, value, &CorrectionSession::seenCountChanged); }
    void setRunID(const std::optional<QString> &value) { assign(m_runID, value, &CorrectionSession::runIDChanged); }
    void setRetryHintVisible(bool value) { assign(m_retryHintVisible, value, &CorrectionSession::retryHintVisibleChanged); }

    // ---- plain fields ----
    // Times the retry prompt; the program's clock unless a test sets its own.
    Clock *clock;
    std::optional<QString> serverCorrected;
    std::optional<FeedbackVerdict> feedbackPreset;
    std::function<void(CorrectionSession &, qint64, const CorrectionResult::Alternative &)> onPickAlternative;
    std::function<void(CorrectionSession &, bool)> onRetry;
    // The error of the last failed run.
    std::exception_ptr lastError;
    qint64 runToken() const { return m_runToken; }
    APIRouter &router() const { return m_router; }
    Preferences &prefs() const { return m_prefs; }

    // Clears the session for a new text; `reading` with a source, else `input`.
    void reset(const std::optional<SourceContext> &source);
    // Stops the current run without touching what is shown.
    void cancel();
    // The trimmed input is not empty and no run streams.
    bool canStart() const;
    // The word difference the panel draws: empty without a result or in say mode, and
    // until a long answer's difference is ready. Computed once per answer.
    QList<WordDiff::Token> diffTokens() const { return m_diff.tokens(); }
    AnswerDiff::State diffState() const { return m_diff.state(); }
    // The English part of the input (mixed mode), else the input itself.
    QString englishInput() const;

    // ---- runs ----
    // Starts a fix of the input; a long input's run starts once its language is known
    // (the phase is `streaming` meanwhile).
    void startFix(const std::optional<QString> &intent = std::nullopt, bool preview = false);
    void rerun(const std::optional<QString> &intent = std::nullopt);

    // ---- retry from memory, preview and alternatives ----
    // How long the retry prompt stays after each start of a retry.
    static constexpr std::chrono::seconds retryHintDuration{1};
    // A stored check back on screen, without a request, straight into retry.
    void showPreview(const RecentCheck &check);
    // The user writes the fix again without looking; only with a finished result.
    void startRetry();
    // Grades the rewrite in `retryText` and reports it through `onRetry`.
    void checkRetry();
    // Shows a "Did you mean" sentence instead of the fix; the same index again restores
    // the service's own fix.
    void pickAlternative(qint64 index);
    // A result with a mistake on an input of more than this many space-separated words.
    static constexpr qsizetype longInputWords = 22;
    bool isLongInput() const { return isLongInput(m_input, m_result); }
    // Only the space character splits: words joined by a tab or a newline count as one.
    static bool isLongInput(const QString &input, const std::optional<CorrectionResult> &result);

Q_SIGNALS:
    void inputChanged();
    void sayItHintChanged();
    void phaseChanged();
    void sourceChanged();
    void modeChanged();
    void streamedChanged();
    void resultChanged();
    void explainInChanged();
    void usedOfflineChanged();
    void seenCountChanged();
    void latencyMsChanged();
    void doneMsChanged();
    void replaceOutcomeChanged();
    void replaceWhenDoneChanged();
    void runIDChanged();
    void chosenAlternativeChanged();
    void showFeedbackChanged();
    void feedbackConfirmationChanged();
    void showActionsChanged();
    void explainMoreChanged();
    void drillRevisionChanged();
    void retryingChanged();
    void retryTextChanged();
    void retryCorrectChanged();
    void retryHintVisibleChanged();
    void retryScoreChanged();
    void intentChanged();
    void diffChanged();
    void inputModeChanged();

private:
    void updateDiff();
    void followSplit();
    // The request of a started fix, sent with the input's known mode.
    void beginRun(const std::optional<QString> &intent, bool preview);

    template<typename T>
    void assign(T &member, const T &value, void (CorrectionSession::*signal)())
    {
        if (member == value)
            return;
        member = value;
        Q_EMIT(this->*signal)();
    }

    struct Run;
    static QCoro::Task<void> runTask(QPointer<CorrectionSession> session, std::shared_ptr<Run> run);
    void fail(std::exception_ptr error);
    static QCoro::Task<void> hideRetryHint(QPointer<CorrectionSession> session, Clock *clock, CancellationToken token);
    void cancelTask();

    QString m_input;
    bool m_sayItHint = false;
    CorrectionPhase m_phase = CorrectionPhase::input();
    std::optional<SourceContext> m_source;
    InputMode m_mode = InputMode::check;
    QString m_streamed;
    std::optional<CorrectionResult> m_result;
    ExplainLanguage m_explainIn;
    bool m_usedOffline = false;
    qint64 m_seenCount = 0;
    std::optional<qint64> m_latencyMs;
    std::optional<qint64> m_doneMs;
    std::optional<ReplaceOutcome> m_replaceOutcome;
    bool m_replaceWhenDone = false;
    std::optional<QString> m_runID;
    std::optional<qint64> m_chosenAlternative;
    bool m_showFeedback = false;
    std::optional<QString> m_feedbackConfirmation;
    bool m_showActions = false;
    bool m_explainMore = false;
    qint64 m_drillRevision = 0;
    bool m_retrying = false;
    QString m_retryText;
    std::optional<bool> m_retryCorrect;
    bool m_retryHintVisible = false;
    std::optional<RetryScore> m_retryScore;
    std::optional<QString> m_intent;
    AnswerDiff m_diff;
    InputSplit m_split;
    std::optional<InputMode> m_inputMode;
    // A fix asked for while the input's language was still being worked out.
    struct PendingStart
    {
        std::optional<QString> intent;
        bool preview = false;
    };
    std::optional<PendingStart> m_pendingStart;

    // The current run's cancellation: the run task's handle.
    std::shared_ptr<CancellationSource> m_task;
    // The pending end of the retry prompt.
    std::shared_ptr<CancellationSource> m_hintTask;
    qint64 m_runToken = 0;
    APIRouter &m_router;
    Preferences &m_prefs;
    ResultCallback m_onResult;
};
