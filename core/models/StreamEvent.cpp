/*
 * Wraps the four kinds of stream event in one variant. The named factories build the matching
 * payload, and kind() and as() tell the reader which one is held.
 */
#include "core/models/StreamEvent.h"

#include "core/text/Unicode.h"

StreamEvent::StreamEvent(Payload payload)
    : m_payload(std::move(payload))
{
}

StreamEvent StreamEvent::delta(QString text)
{
    return StreamEvent(Delta{std::move(text)});
}

StreamEvent StreamEvent::result(CorrectionResult result)
{
    return StreamEvent(Result{std::move(result)});
}

StreamEvent StreamEvent::saved(std::optional<qint64> mistakeID)
{
    return StreamEvent(Saved{mistakeID});
}

StreamEvent StreamEvent::done(std::optional<qint64> ms, std::optional<qint64> ttftMs, std::optional<QString> runID)
{
    return StreamEvent(Done{ms, ttftMs, std::move(runID)});
}

StreamEvent::Kind StreamEvent::kind() const
{
    // Relies on Kind listing its values in the same order as the alternatives of Payload: index 2
    // is Saved and Kind::saved. Reordering one without the other would mislabel events.
    return static_cast<Kind>(m_payload.index());
}

bool operator==(const StreamEvent &a, const StreamEvent &b)
{
    // Must come first: once the indexes match, each b.as call below finds the same case as a and
    // cannot give null.
    if (a.m_payload.index() != b.m_payload.index())
        return false;
    if (const auto *x = a.as<StreamEvent::Delta>())
        return Unicode::equal(x->text, b.as<StreamEvent::Delta>()->text);
    if (const auto *x = a.as<StreamEvent::Result>())
        return x->result == b.as<StreamEvent::Result>()->result;
    if (const auto *x = a.as<StreamEvent::Saved>())
        return x->mistakeID == b.as<StreamEvent::Saved>()->mistakeID;
    const auto *x = a.as<StreamEvent::Done>();
    const auto *y = b.as<StreamEvent::Done>();
    return x->ms == y->ms && x->ttftMs == y->ttftMs && Unicode::equal(x->runID, y->runID);
}
