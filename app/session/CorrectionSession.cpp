/*
 * Takes one correction from input to shown result. startFix clears the last answer and, once the
 * input's language is known, beginRun packs the request into a Run, which runTask follows through
 * the event stream. A run is stopped by its cancellation token, while m_runToken tells the latest
 * run from older ones. The retry from memory, the choice of alternatives and the word difference
 * all work on the finished m_result, so m_mode and m_input must be right before that is set.
 */
#include "app/session/CorrectionSession.h"

#include "app/services/APIRouter.h"
#include "app/services/Preferences.h"
#include "app/session/UserErrorText.h"
#include "core/models/APIError.h"
#include "core/models/CorrectRequest.h"
#include "core/models/StreamEvent.h"
#include "core/learning/DrillScheduler.h"
#include "core/speech/SayCheck.h"
#include "core/system/Cancellation.h"
#include "core/system/Clock.h"
#include "core/text/LanguageDetector.h"
#include "core/text/Unicode.h"


#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QTimer>

#include <cxxabi.h>
#include <malloc.h>
#include <cstdlib>
#include <set>

Q_LOGGING_CATEGORY(lcFix, "ai.tessolt.fexlo.fix")

namespace {

const QString interruptedMessage = QStringLiteral("The request was interrupted. Press ↩ to try again.");

// A type's name as written in the source, without namespaces.
QString typeName(const std::type_info &type)
{
    int status = 0;
    char *demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled : type.name());
    // __cxa_demangle allocates its result with malloc, so it goes back through free(), which also
    // accepts the null of a failed call.
    std::free(demangled);
    const qsizetype colons = name.lastIndexOf(QLatin1String("::"));
    // "a::b::Client" gives "Client": the 2 skips both colons.
    return colons >= 0 ? name.mid(colons + 2) : name;
}

QString eventLabel(const StreamEvent &event)
{
    QString printed;
    switch (event.kind()) {
    case StreamEvent::Kind::delta:
        printed = QStringLiteral("delta(") + event.as<StreamEvent::Delta>()->text;
        break;
    case StreamEvent::Kind::result:
        printed = QStringLiteral("result(") + event.as<StreamEvent::Result>()->result.corrected;
        break;
    case StreamEvent::Kind::saved: {
        const auto id = event.as<StreamEvent::Saved>()->mistakeID;
        printed = QStringLiteral("saved(") + (id ? QString::number(*id) : QStringLiteral("nil"));
        break;
    }
    case StreamEvent::Kind::done:
        printed = QStringLiteral("done(");
        break;
    }
    // Labels stay short because they are joined into one error message: a delta of "Corrections"
    // becomes "delta(Correc", 6 characters of prefix and 6 of text.
    return printed.left(12);
}

// An answer this long (in UTF-16 code units) leaves megabytes behind that the allocator
// would keep for reuse: a run that streamed one hands them back once it is over.
constexpr qsizetype largeAnswer = qsizetype(1) << 20;

// Gives the memory freed since to the system, a turn later, once the views have let go
// of the answer too. Freed network buffers may sit in another thread's arena, which
// malloc_trim also trims.
void releaseFreedMemoryLater()
{
    QTimer::singleShot(0, [] { malloc_trim(0); });
}

qint64 elapsedMs(const QElapsedTimer &timer)
{
    // Truncates rather than rounds: 1,999,999 ns gives 1.
    return qint64(double(timer.nsecsElapsed()) / 1e6);
}

// Only the kind, status and code of an error are logged, never the texts it carries.
QString logText(const std::exception_ptr &error)
{
    try {
        // An exception_ptr can't be inspected directly, so the error is thrown again and sorted by
        // the handlers.
        std::rethrow_exception(error);
    } catch (const APIError &e) {
        switch (e.kind()) {
        case APIError::Case::Unreachable:
            return QStringLiteral("unreachable");
        case APIError::Case::Http:
            return QStringLiteral("http %1 %2").arg(e.status()).arg(e.code());
        case APIError::Case::Stream:
            return QStringLiteral("stream ") + e.code();
        case APIError::Case::Decoding:
            return QStringLiteral("decoding");
        }
    } catch (const std::exception &e) {
        return typeName(typeid(e));
    } catch (...) {
    }
    // Takes what the handlers leave: an exception not derived from std::exception, or an APIError
    // of a kind outside the switch.
    return QStringLiteral("unknown");
}

} // namespace

// What one request carries through its stream. The coroutine holds a share of it, so a run that
// has been replaced still reads its own token and labels, not those of its successor.
struct CorrectionSession::Run
{
    CorrectRequest request;
    // The value m_runToken had at the start. If the two differ later, this run was cancelled or a
    // newer one has begun.
    qint64 token;
    QElapsedTimer started;
    CancellationToken cancel;
    std::optional<CorrectionResult> answer;
    std::optional<qint64> serverMistakeID;
    QStringList labels;
};

CorrectionSession::CorrectionSession(APIRouter &router, Preferences &prefs, ResultCallback onResult, QObject *parent)
    : QObject(parent)
    , clock(&Clock::system())
    , m_explainIn(prefs.explainIn())
    , m_router(router)
    , m_prefs(prefs)
    , m_onResult(std::move(onResult))
{
    // Once per answer, before anyone reads the new result.
    connect(this, &CorrectionSession::resultChanged, this, &CorrectionSession::updateDiff);
    connect(&m_diff, &AnswerDiff::changed, this, &CorrectionSession::diffChanged);
    // followSplit is called right after compute for a split that is there at once, and again on
    // ready for one that comes later.
    connect(this, &CorrectionSession::inputChanged, this, [this] {
        m_split.compute(m_input);
        followSplit();
    });
    connect(&m_split, &InputSplit::ready, this, &CorrectionSession::followSplit);
    // The starting input has had no inputChanged, so it is split here to give m_inputMode its
    // first value.
    m_split.compute(m_input);
    followSplit();
}

CorrectionSession::~CorrectionSession()
{
    // The coroutines may outlive the session. They hold it by QPointer and test that after
    // waiting; cancelling ends the waits early.
    cancelTask();
    if (m_hintTask)
        m_hintTask->cancel();
}

void CorrectionSession::cancelTask()
{
    // A start still waiting for its split has no task to cancel. It must be dropped here, or
    // followSplit would launch it later.
    m_pendingStart.reset();
    if (m_task)
        m_task->cancel();
}

// Publishes the mode of the split, or none while it is being worked out, and lets a waiting start
// go ahead.
void CorrectionSession::followSplit()
{
    const std::optional<LanguageDetector::Split> split = m_split.split();
    assign(m_inputMode, split ? std::optional<InputMode>(split->mode) : std::nullopt, &CorrectionSession::inputModeChanged);
    if (split && m_pendingStart) {
        // Copied and cleared before the signals below, so that a handler leading back here can't
        // start the same run twice.
        const PendingStart start = *m_pendingStart;
        m_pendingStart.reset();
        // beginRun builds the request from m_mode, so the mode is settled first.
        assign(m_mode, split->mode, &CorrectionSession::modeChanged);
        beginRun(start.intent, start.preview);
    }
}

void CorrectionSession::reset(const std::optional<SourceContext> &source)
{
    // Comes first, so that a run for the old text can't write into the fields cleared below.
    cancelTask();
    setSource(source);
    setInput(QString());
    assign(m_streamed, QString(), &CorrectionSession::streamedChanged);
    // Through resultChanged this also clears the word difference.
    assign(m_result, std::optional<CorrectionResult>(), &CorrectionSession::resultChanged);
    assign(m_usedOffline, false, &CorrectionSession::usedOfflineChanged);
    assign(m_seenCount, qint64(0), &CorrectionSession::seenCountChanged);
    assign(m_latencyMs, std::optional<qint64>(), &CorrectionSession::latencyMsChanged);
    assign(m_doneMs, std::optional<qint64>(), &CorrectionSession::doneMsChanged);
    assign(m_replaceOutcome, std::optional<ReplaceOutcome>(), &CorrectionSession::replaceOutcomeChanged);
    assign(m_runID, std::optional<QString>(), &CorrectionSession::runIDChanged);
    setSayItHint(false);
    setReplaceWhenDone(false);
    assign(m_chosenAlternative, std::optional<qint64>(), &CorrectionSession::chosenAlternativeChanged);
    serverCorrected.reset();
    setShowFeedback(false);
    setFeedbackConfirmation(std::nullopt);
    setRetrying(false);
    setRetryText(QString());
    setRetryCorrect(std::nullopt);
    setShowActions(false);
    setExplainMore(false);
    // Read anew from the preferences, so that a language chosen for the last text doesn't carry
    // over.
    setExplainIn(m_prefs.explainIn());
    setPhase(source ? CorrectionPhase::reading() : CorrectionPhase::input());
}

void CorrectionSession::cancel()
{
    // A run that ends later finds its token outdated and doesn't report an interruption.
    ++m_runToken;
    cancelTask();
    m_task.reset();
}

bool CorrectionSession::canStart() const
{
    // rerun() gets past the second condition by leaving the streaming phase first.
    return !Unicode::isBlank(m_input) && !m_phase.is(CorrectionPhase::Kind::streaming);
}

// The text that the word difference and the retry score measure an answer against. In mixed mode
// this is the English part alone.
QString CorrectionSession::englishInput() const
{
    // What was checked: the white space around a selection is not part of it.
    const QString checked = Unicode::trimmedWhitespaceAndNewlines(m_input);
    QString english = checked;
    if (m_mode == InputMode::mixed) {
        // Known once a run has started; a staged answer may come before it.
        const std::optional<LanguageDetector::Split> &split = m_split.split();
        english = split ? split->english : LanguageDetector::detect(checked).english;
    }
    // A text without an English part falls back to the whole checked text, so there is something
    // to compare with.
    return english.isEmpty() ? checked : english;
}

void CorrectionSession::updateDiff()
{
    // A say input is turned into English rather than corrected, so no word difference is made for
    // it.
    if (!m_result || m_mode == InputMode::say)
        m_diff.clear();
    else
        m_diff.compute(englishInput(), m_result->corrected);
}

void CorrectionSession::startFix(const std::optional<QString> &intent, bool preview)
{
    if (!canStart())
        return;
    cancelTask();
    assign(m_intent, intent, &CorrectionSession::intentChanged);
    // Taken once, so that the test further down agrees with the mode assigned here even if a
    // signal handler changes the input in between.
    const std::optional<InputMode> mode = m_inputMode;
    if (mode)
        assign(m_mode, *mode, &CorrectionSession::modeChanged);
    assign(m_streamed, QString(), &CorrectionSession::streamedChanged);
    assign(m_result, std::optional<CorrectionResult>(), &CorrectionSession::resultChanged);
    assign(m_runID, std::optional<QString>(), &CorrectionSession::runIDChanged);
    assign(m_chosenAlternative, std::optional<qint64>(), &CorrectionSession::chosenAlternativeChanged);
    // The sentence kept for undoing an alternative belongs to the last answer; left in place, it
    // would come back under the new one.
    serverCorrected.reset();
    assign(m_latencyMs, std::optional<qint64>(), &CorrectionSession::latencyMsChanged);
    assign(m_doneMs, std::optional<qint64>(), &CorrectionSession::doneMsChanged);
    // Set before any request exists: from here on canStart() refuses a second start, also while
    // this one waits for its split.
    setPhase(CorrectionPhase::streaming());
    setShowFeedback(false);
    setFeedbackConfirmation(std::nullopt);
    if (!mode) {
        // A long input whose language is still being worked out on a worker thread: the
        // panel shows the run as started, and the request goes out once it is known.
        m_pendingStart = PendingStart{intent, preview};
        // followSplit picks the start up when the split is ready and calls beginRun itself.
        return;
    }
    beginRun(intent, preview);
}

// Expects m_mode to be settled and the last answer to be cleared, which startFix does for both
// ways that lead here.
void CorrectionSession::beginRun(const std::optional<QString> &intent, bool preview)
{
    const QString text = Unicode::trimmedWhitespaceAndNewlines(m_input);
    CorrectRequest request(text, m_prefs.level(), m_prefs.explainIn(), QStringLiteral("casual"), m_mode, intent,
                           m_prefs.myWords(), preview, NativeLanguage::current());
    // The session keeps the source in m_task to cancel with; the run gets just its token to listen
    // to.
    auto source = std::make_shared<CancellationSource>();
    auto run = std::make_shared<Run>(Run{std::move(request), ++m_runToken, {}, source->token(), {}, {}, {}});
    // Started ahead of the request, so m_latencyMs and m_doneMs include the time to reach the
    // service.
    run->started.start();
    qCInfo(lcFix, "fix start mode=%s live=%d chars=%lld", qUtf8Printable(run->request.mode.rawValue()),
           int(m_router.isLive()), static_cast<long long>(Unicode::graphemeCount(text)));
    // Stored before runTask, because a QCoro task starts running inside the call, up to its first
    // wait.
    m_task = source;
    runTask(QPointer<CorrectionSession>(this), run);
}

void CorrectionSession::rerun(const std::optional<QString> &intent)
{
    if (Unicode::isBlank(m_input))
        return;
    if (m_phase.is(CorrectionPhase::Kind::streaming)) {
        cancelTask();
        // Leaves the streaming phase, since startFix would otherwise be turned away by canStart().
        setPhase(CorrectionPhase::done());
    }
    setRetrying(false);
    startFix(intent, false);
}

// Ends in one of three ways: an answer leads to the done phase, a failure to a failed one, and a
// run that was cancelled or has lost its session returns without reporting anything. The session
// can be destroyed during a wait, so it is tested again before it is used.
QCoro::Task<void> CorrectionSession::runTask(QPointer<CorrectionSession> session, std::shared_ptr<Run> run)
{
    if (!session)
        co_return;
    std::shared_ptr<FexloAPI> client = session->m_router.client();
    // The client that answers decides: before the router's first health check (at
    // start, after a wake) the service answers although the connection is not yet
    // known to be live, and its answer keeps its run and mistake ids.
    session->assign(session->m_usedOffline, !client || client == session->m_router.fake(),
                    &CorrectionSession::usedOfflineChanged);
    std::exception_ptr failure;
    // The greatest length the streamed text reached. It is kept apart because m_streamed is
    // emptied on failure and the session may be gone by the end.
    qsizetype longest = 0;
    // Runs on the ways out below, co_return and failure alike. The limit is 1 << 20, that is
    // 1,048,576 code units.
    const auto releasing = qScopeGuard([&longest] {
        if (longest >= largeAnswer)
            releaseFreedMemoryLater();
    });
    try {
        // Thrown rather than returned, so that a missing client takes the same path as other
        // failures and the user sees a message.
        if (!client)
            throw APIError::unreachable(QStringLiteral("no client"));
        const QString clientName = typeName(typeid(*client));
        EventStream<StreamEvent> stream = client->correct(run->request);
        while (true) {
            // A wait ended by the run's own token is told apart from a transfer cancelled
            // elsewhere by checking the token afterwards.
            std::optional<StreamEvent> event = co_await stream.next(run->cancel);
            if (!event)
                break;
            // Leaves through the exception path, where the same test returns before anything is
            // shown or logged.
            if (run->cancel.isCancelled() || !session)
                throw OperationCancelled();
            // Capped so that a long stream doesn't build up a long list; the event count in the
            // message below stops at 40 as well.
            if (run->labels.size() < 40)
                run->labels.append(eventLabel(*event));
            if (const auto *delta = event->as<StreamEvent::Delta>()) {
                // Set at the first delta alone: startFix emptied it for this run, and later pieces
                // find it filled.
                if (!session->m_latencyMs)
                    session->assign(session->m_latencyMs, std::optional<qint64>(elapsedMs(run->started)),
                                    &CorrectionSession::latencyMsChanged);
                // Appending in place spares a copy of the growing text for each piece, so the
                // signal is sent by hand.
                session->m_streamed.append(delta->text);
                longest = std::max(longest, session->m_streamed.size());
                Q_EMIT session->streamedChanged();
            } else if (const auto *result = event->as<StreamEvent::Result>()) {
                // Held back in the run until the stream has ended, so that the id from a saved
                // event is at hand when the answer is recorded.
                run->answer = result->result;
                // An answer marked check takes the mode of the request. With a say request it
                // becomes say, and the echo test below applies to it.
                if (run->answer->mode == InputMode::check)
                    run->answer->mode = run->request.mode;
            } else if (const auto *saved = event->as<StreamEvent::Saved>()) {
                run->serverMistakeID = saved->mistakeID;
            } else if (const auto *done = event->as<StreamEvent::Done>()) {
                // An offline answer gets no run id, just as it gets no mistake id below.
                session->assign(session->m_runID, session->m_usedOffline ? std::nullopt : done->runID,
                                &CorrectionSession::runIDChanged);
            }
        }
        // A cancelled wait can leave the loop like an ordinary end of stream, and its answer must
        // not be published.
        if (run->cancel.isCancelled() || !session)
            co_return;
        if (!run->answer) {
            // The set drops repeats and sorts: the labels "done(", "delta(a" and "delta(a" are
            // reported as 3 events, "delta(a,done(".
            std::set<QString> distinct(run->labels.cbegin(), run->labels.cend());
            QStringList sorted(distinct.cbegin(), distinct.cend());
            throw APIError::decoding(QStringLiteral("no result (%1 events: %2; api %3)")
                                         .arg(run->labels.size())
                                         .arg(sorted.join(QLatin1Char(',')), clientName));
        }
        // Tested before m_result is set, so that a sentence merely repeated back becomes an error
        // and is not recorded as an answer.
        if (run->answer->mode == InputMode::say && SayCheck::isEcho(run->answer->corrected, run->request.text))
            throw APIError::stream(QStringLiteral("say_echo"),
                                   QStringLiteral("I couldn't turn that into English. Say it again, or type it."));
        session->assign(session->m_result, run->answer, &CorrectionSession::resultChanged);
        // The complete sentence takes the place of the streamed pieces, which need not add up to
        // it.
        session->assign(session->m_streamed, run->answer->corrected, &CorrectionSession::streamedChanged);
        session->assign(session->m_doneMs, std::optional<qint64>(elapsedMs(run->started)),
                        &CorrectionSession::doneMsChanged);
        // Recorded before the run is done: what the finished run shows of the store (its
        // drill membership, the times seen) is read when the phase turns.
        const std::optional<qint64> mistakeID = session->m_usedOffline ? std::nullopt : run->serverMistakeID;
        if (session->m_onResult) {
            // The callback runs outside code that may destroy the session, hence the test right
            // after it.
            const qint64 seen = session->m_onResult(*session, *run->answer, mistakeID);
            if (!session)
                co_return;
            session->assign(session->m_seenCount, seen, &CorrectionSession::seenCountChanged);
        }
        session->setPhase(CorrectionPhase::done());
        co_return;
    } catch (...) {
        // Kept for after the handler, where a cancelled run is ruled out before the failure is
        // sorted by type.
        failure = std::current_exception();
    }

    if (run->cancel.isCancelled() || !session)
        co_return;
    // A failed run shows nothing of its partial answer, which may be large: let go of it.
    session->assign(session->m_streamed, QString(), &CorrectionSession::streamedChanged);
    try {
        std::rethrow_exception(failure);
    } catch (const OperationCancelled &) {
        // The transfer was cancelled although the run's own token was not. It is shown as an
        // interruption if this is still the latest run and the panel is waiting for it; an older
        // run stays silent.
        if (run->token == session->m_runToken && session->m_phase.is(CorrectionPhase::Kind::streaming)) {
            qCCritical(lcFix, "fix interrupted (cancelled, not by the user)");
            session->setPhase(CorrectionPhase::failed(interruptedMessage));
        }
        co_return;
    } catch (const APIError &error) {
        // The router learns that the service can't be reached before the failure is shown, so a
        // retry started from there already meets the new state.
        if (error.isOffline())
            session->m_router.markOffline();
    } catch (...) {
    }
    session->fail(failure);
}

void CorrectionSession::fail(std::exception_ptr error)
{
    lastError = error;
    qCCritical(lcFix, "fix failed: %s", qUtf8Printable(logText(error)));
    setPhase(CorrectionPhase::failed(userErrorText(error)));
}

// ---- retry from memory, preview and alternatives ----

void CorrectionSession::showPreview(const RecentCheck &check)
{
    // Stops a running task and clears the fields; the values of the remembered check are then laid
    // on top, so this can't come later.
    reset(std::nullopt);
    setInput(check.original);
    // Set ahead of the result, because updateDiff reads the mode as soon as resultChanged fires.
    assign(m_mode, InputMode(InputMode::check), &CorrectionSession::modeChanged);
    std::optional<Mistake> mistake;
    // A mistake needs both halves. With one missing, checkRetry uses the whole corrected sentence
    // as its target.
    if (check.wrong && check.fix)
        mistake = Mistake(*check.wrong, *check.fix, QStringLiteral("other"), QString(), QString());
    const CorrectionResult shown(CorrectionResult::Status::ok, InputMode::check, check.corrected, mistake, std::nullopt,
                                 {}, std::nullopt);
    assign(m_result, std::optional<CorrectionResult>(shown), &CorrectionSession::resultChanged);
    assign(m_streamed, check.corrected, &CorrectionSession::streamedChanged);
    // startRetry does nothing unless the phase is done and a result is there, so both come before
    // the call.
    setPhase(CorrectionPhase::done());
    startRetry();
}

void CorrectionSession::startRetry()
{
    if (!m_phase.is(CorrectionPhase::Kind::done) || !m_result)
        return;
    setRetrying(true);
    setRetryText(QString());
    setRetryCorrect(std::nullopt);
    setRetryScore(std::nullopt);
    setRetryHintVisible(true);
    // The timer of an earlier retry would otherwise hide the new hint too soon.
    if (m_hintTask)
        m_hintTask->cancel();
    m_hintTask = std::make_shared<CancellationSource>();
    hideRetryHint(this, clock, m_hintTask->token());
}

QCoro::Task<void> CorrectionSession::hideRetryHint(QPointer<CorrectionSession> session, Clock *clock,
                                                    CancellationToken token)
{
    try {
        co_await clock->sleep(retryHintDuration, token);
    } catch (const OperationCancelled &) {
        co_return;
    }
    // Covers a sleep that ran out just as it was cancelled: the hint may by then belong to a newer
    // retry.
    if (session && !token.isCancelled())
        session->setRetryHintVisible(false);
}

void CorrectionSession::checkRetry()
{
    if (!m_result)
        return;
    if (Unicode::trimmedWhitespace(m_retryText).isEmpty())
        return;
    // A wrong part that typed text can never contain, for results without a mistake.
    const QString impossible(QChar(u'\0'));
    // The target is chosen in order: a mistake gives its wrong part and its fix, else a chunk
    // gives its English, else the whole corrected sentence is expected.
    QString wrong = impossible;
    QString fix = m_result->corrected;
    if (m_result->mistake) {
        wrong = m_result->mistake->wrong;
        fix = m_result->mistake->fix;
    } else if (m_result->chunk) {
        fix = m_result->chunk->english;
    }
    const bool correct = DrillScheduler::isCorrect(m_retryText, m_result->corrected, wrong, fix);
    setRetryCorrect(correct);
    setRetryScore(RetryScore::score(englishInput(), m_retryText, m_result->corrected));
    // Called once the verdict and the score are stored, so the listener can read both from the
    // session.
    if (onRetry)
        onRetry(*this, correct);
}

void CorrectionSession::pickAlternative(qint64 index)
{
    if (!m_phase.is(CorrectionPhase::Kind::done) || m_retrying || !m_result)
        return;
    if (index < 0 || index >= m_result->didYouMean.size())
        return;
    // Saved at the first choice alone, since m_result->corrected holds an alternative afterwards.
    // Picking 0 and then 1 still leaves the service's own sentence here.
    if (!serverCorrected)
        serverCorrected = m_result->corrected;
    QString shown;
    // Picking the chosen alternative again takes it back: 1 followed by 1 shows the service's
    // sentence, and onPickAlternative is not called for the second pick.
    if (m_chosenAlternative == index) {
        assign(m_chosenAlternative, std::optional<qint64>(), &CorrectionSession::chosenAlternativeChanged);
        shown = *serverCorrected;
    } else {
        assign(m_chosenAlternative, std::optional<qint64>(index), &CorrectionSession::chosenAlternativeChanged);
        const CorrectionResult::Alternative alternative = m_result->didYouMean.at(index);
        shown = alternative.sentence;
        if (onPickAlternative)
            onPickAlternative(*this, index, alternative);
    }
    // A whole changed copy is assigned so that resultChanged fires and the difference is computed
    // anew. The list of alternatives stays as it was, so indexes remain valid for the next pick.
    CorrectionResult changed = *m_result;
    changed.corrected = shown;
    assign(m_result, std::optional<CorrectionResult>(changed), &CorrectionSession::resultChanged);
    assign(m_streamed, shown, &CorrectionSession::streamedChanged);
}

bool CorrectionSession::isLongInput(const QString &input, const std::optional<CorrectionResult> &result)
{
    // Without a mistake the input doesn't count as long, whatever its length.
    if (!result || !result->mistake)
        return false;
    // Counted only as far as needed: this runs at every change of the session, and the
    // input may be a very long selection.
    qsizetype words = 0;
    bool inWord = false;
    for (const QChar ch : input) {
        const bool space = ch == QLatin1Char(' ');
        // A word is counted at its first character, and a run of spaces adds nothing. If the limit
        // were 3, "a b  c d" would return true at the d without reading on.
        if (!space && !inWord && ++words > longInputWords)
            return true;
        inWord = !space;
    }
    return false;
}
