/*
 * Sends a feedback verdict for the session's current run and, for verdicts other than a wrong
 * meaning, shows the outcome for a while. send() closes the card and starts one of two coroutines,
 * which outlive the call. After each wait the confirming one checks that the session still exists
 * and still has the same run id before touching it.
 */
#include "app/panel/PanelFeedback.h"

#include "app/session/CorrectionSession.h"
#include "core/system/Clock.h"
#include "core/text/Unicode.h"

#include <QPointer>

namespace {

QCoro::Task<void> reportSilently(PanelFeedback::Send send, QString runID, QString note)
{
    try {
        QCoro::Task<FeedbackOutcome> sending = send(std::move(runID), FeedbackVerdict::wrongMeaning, std::move(note));
        (void)co_await std::move(sending);
    } catch (...) {
        // The outbox keeps what it could not send; nothing is shown on this road.
    }
}

// Parameters are held by value because the coroutine goes on after its caller returns. The session
// may vanish meanwhile and its QPointer then reads null; the clock is a plain pointer and must
// live until the sleep has begun.
QCoro::Task<void> reportAndConfirm(QPointer<CorrectionSession> session, PanelFeedback::Send send, QString runID,
                                   FeedbackVerdict verdict, QString note, Clock *clock, CancellationToken token)
{
    std::optional<FeedbackOutcome> outcome;
    try {
        QCoro::Task<FeedbackOutcome> sending = send(runID, verdict, std::move(note));
        outcome = co_await std::move(sending);
    } catch (...) {
        // A send that throws is shown as queued, so outcome always has a value when it is read
        // below.
        outcome = FeedbackOutcome::queued();
    }
    // A newer run's panel is not the place for this run's answer.
    if (!session || session->runID() != runID)
        co_return;
    session->setFeedbackConfirmation(PanelFeedback::confirmationText(*outcome));
    // Cancelling only cuts the wait short: the exception is swallowed here, so the line is still
    // cleared below.
    try {
        QCoro::Task<void> wait = clock->sleep(PanelFeedback::confirmationFor, std::move(token));
        co_await std::move(wait);
    } catch (const OperationCancelled &) {
    }
    if (session && session->runID() == runID && session->feedbackConfirmation())
        session->setFeedbackConfirmation(std::nullopt);
}

} // namespace

QString PanelFeedback::confirmationText(const FeedbackOutcome &outcome)
{
    switch (outcome.kind()) {
    case FeedbackOutcome::Kind::sent:
        return QStringLiteral("Thanks, added to tests");
    case FeedbackOutcome::Kind::queued:
        return QStringLiteral("Thanks · will send when the server is back");
    case FeedbackOutcome::Kind::rejected:
        break;
    }
    return QStringLiteral("Couldn't send: ") + outcome.message();
}

void PanelFeedback::send(CorrectionSession &session, FeedbackVerdict verdict, const QString &note, const Send &send,
                         Clock &clock, CancellationToken token)
{
    // The id is copied before rerun() below, so the report names the run the user judged.
    const std::optional<QString> runID = session.runID();
    if (!runID || !send)
        return;
    session.setShowFeedback(false);
    if (verdict == FeedbackVerdict::wrongMeaning) {
        const QString meaning = Unicode::trimmedWhitespaceAndNewlines(note);
        session.rerun(meaning);
        reportSilently(send, *runID, QStringLiteral("I meant: ") + meaning);
        return;
    }
    reportAndConfirm(QPointer<CorrectionSession>(&session), send, *runID, verdict, note, &clock, std::move(token));
}
