#include "core/client/FeedbackOutbox.h"

#include "core/models/APIError.h"

#include <algorithm>

QCoro::Task<FeedbackOutcome> FeedbackOutbox::classify(FeedbackRequest report, std::shared_ptr<FexloAPI> client,
                                                      CancellationToken token)
{
    try {
        co_await client->feedback(report, token);
        co_return FeedbackOutcome::sent();
    } catch (const APIError &error) {
        const bool refused = error.is(APIError::Case::Stream) || error.is(APIError::Case::Decoding)
            || (error.is(APIError::Case::Http) && error.status() < 500 && error.status() != 404
                && error.status() != 408 && error.status() != 429);
        if (refused)
            co_return FeedbackOutcome::rejected(error.errorDescription());
        co_return FeedbackOutcome::queued();
    } catch (...) {
        // Cancellation and anything that is not a service error: try again later.
        co_return FeedbackOutcome::queued();
    }
}

QCoro::Task<FeedbackOutcome> FeedbackOutbox::submit(FeedbackRequest report, std::shared_ptr<FexloAPI> client,
                                                    CancellationToken token)
{
    if (!client) {
        enqueue(report);
        co_return FeedbackOutcome::queued();
    }
    // Saved before it goes out, so a crash while it is on its way loses nothing (it is
    // sent again after the restart). Older reports of its run, and the oldest report of
    // a full outbox, stay until the outcome is known: a report that is refused or sent
    // must not take them with it.
    const quint64 id = append(report, true);
    save();

    const FeedbackOutcome outcome = co_await classify(report, client, token);
    switch (outcome.kind()) {
    case FeedbackOutcome::Kind::sent:
        // It supersedes the older reports of its run; newer ones added meanwhile stay.
        if (removeWithOlderOfRun(id, report.runID))
            save();
        co_await flush(client, token);
        break;
    case FeedbackOutcome::Kind::queued:
        // Kept at the end unless a newer report of its run replaced it meanwhile; only
        // now does it count against the capacity.
        if (indexOf(id) >= 0) {
            removeWithOlderOfRun(id, report.runID);
            append(report, false);
            trimToCapacity();
            save();
        }
        break;
    case FeedbackOutcome::Kind::rejected:
        if (const qsizetype at = indexOf(id); at >= 0) {
            m_entries.removeAt(at);
            save();
        }
        break;
    }
    co_return outcome;
}

QCoro::Task<void> FeedbackOutbox::flush(std::shared_ptr<FexloAPI> client, CancellationToken token)
{
    if (!client)
        co_return;
    for (;;) {
        // The oldest report that no submit is sending right now.
        const auto next = std::find_if(m_entries.cbegin(), m_entries.cend(), [](const Entry &entry) { return !entry.sending; });
        if (next == m_entries.cend())
            co_return;
        const Entry entry = *next;
        const FeedbackOutcome outcome = co_await classify(entry.report, client, token);
        if (outcome.kind() == FeedbackOutcome::Kind::queued)
            co_return;
        // Removed only if still pending: others may have changed the list meanwhile.
        if (const qsizetype at = indexOf(entry.id); at >= 0) {
            m_entries.removeAt(at);
            save();
        }
    }
}
