#pragma once

#include "core/client/FeedbackOutbox.h"
#include "core/models/FeedbackRequest.h"
#include "core/system/Cancellation.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class Clock;
class CorrectionSession;

// The feedback card's Send: the report goes through the feedback outbox (sent now, or
// kept for the sync loop), and the panel says for a moment what became of it.
namespace PanelFeedback {

// Hands one report to the outbox; the outcome says whether it was sent, kept or refused.
using Send = std::function<QCoro::Task<FeedbackOutcome>(QString runID, FeedbackVerdict verdict,
                                                        std::optional<QString> note)>;

// How long the confirmation line stays.
inline constexpr std::chrono::seconds confirmationFor{3};

// The confirmation line for an outcome.
QString confirmationText(const FeedbackOutcome &outcome);

// The card's Send for the session's run. Without a run id nothing happens. The card
// closes; a wrong meaning corrects the text again toward the note at once and reports
// "I meant: <note>" silently; any other verdict is reported with the note as typed, and
// its outcome shows until `confirmationFor` later. A report that comes back after another
// run started neither shows nor clears anything. `token` ends the confirmation's wait early.
void send(CorrectionSession &session, FeedbackVerdict verdict, const QString &note, const Send &send, Clock &clock,
          CancellationToken token);

} // namespace PanelFeedback
