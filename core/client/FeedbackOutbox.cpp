#include "core/client/FeedbackOutbox.h"

#include "core/models/APIError.h"

FeedbackOutbox::FeedbackOutbox(QList<FeedbackRequest> pending, Persist persist)
    : m_pending(std::move(pending))
    , m_persist(std::move(persist))
{
}

void FeedbackOutbox::save()
{
    if (!m_persist)
        return;
    try {
        m_persist(m_pending);
    } catch (...) {
        // Saving is the owner's business; a failure there must not reach the caller.
    }
}

bool FeedbackOutbox::removeFirst(const FeedbackRequest &report)
{
    const qsizetype at = m_pending.indexOf(report);
    if (at < 0)
        return false;
    m_pending.removeAt(at);
    return true;
}

bool FeedbackOutbox::removeWithOlderOfRun(const FeedbackRequest &report)
{
    const qsizetype at = m_pending.indexOf(report);
    if (at < 0)
        return false;
    m_pending.removeAt(at);
    for (qsizetype i = at - 1; i >= 0; --i) {
        if (m_pending[i].runID == report.runID)
            m_pending.removeAt(i);
    }
    return true;
}

void FeedbackOutbox::trimToCapacity()
{
    if (m_pending.size() > capacity)
        m_pending.remove(0, m_pending.size() - capacity);
}

void FeedbackOutbox::enqueue(const FeedbackRequest &report)
{
    m_pending.removeIf([&report](const FeedbackRequest &other) { return other.runID == report.runID; });
    m_pending.append(report);
    trimToCapacity();
    save();
}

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
    // sent again after the restart). Older reports of its run stay until the outcome is
    // known: a refused report must not take them with it.
    m_pending.append(report);
    save();

    const FeedbackOutcome outcome = co_await classify(report, client, token);
    switch (outcome.kind()) {
    case FeedbackOutcome::Kind::sent:
        // It supersedes the older reports of its run; newer ones added meanwhile stay.
        if (removeWithOlderOfRun(report))
            save();
        co_await flush(client, token);
        break;
    case FeedbackOutcome::Kind::queued:
        // Kept unless a newer report of its run, or fifty newer reports, replaced it meanwhile.
        if (removeWithOlderOfRun(report)) {
            m_pending.append(report);
            trimToCapacity();
            save();
        }
        break;
    case FeedbackOutcome::Kind::rejected:
        if (removeFirst(report))
            save();
        break;
    }
    co_return outcome;
}

QCoro::Task<void> FeedbackOutbox::flush(std::shared_ptr<FexloAPI> client, CancellationToken token)
{
    if (!client)
        co_return;
    while (!m_pending.isEmpty()) {
        const FeedbackRequest report = m_pending.first();
        const FeedbackOutcome outcome = co_await classify(report, client, token);
        if (outcome.kind() == FeedbackOutcome::Kind::queued)
            co_return;
        // Removed only if still pending: others may have changed the list meanwhile.
        if (removeFirst(report))
            save();
    }
}
