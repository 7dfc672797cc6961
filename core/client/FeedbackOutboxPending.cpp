// The outbox's pending list: its bookkeeping and its saved form (the sending is in
// FeedbackOutbox.cpp).
#include "core/client/FeedbackOutbox.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

FeedbackOutbox::FeedbackOutbox(QList<FeedbackRequest> pending, Persist persist)
    : m_pending(std::move(pending))
    , m_persist(std::move(persist))
{
    for (const FeedbackRequest &report : std::as_const(m_pending))
        m_entries.append(Entry{report, m_nextID++, false});
}

void FeedbackOutbox::save()
{
    m_pending.clear();
    for (const Entry &entry : std::as_const(m_entries))
        m_pending.append(entry.report);
    if (!m_persist)
        return;
    try {
        m_persist(m_pending);
    } catch (...) {
        // Saving is the owner's business; a failure there must not reach the caller.
    }
}

quint64 FeedbackOutbox::append(const FeedbackRequest &report, bool sending)
{
    const quint64 id = m_nextID++;
    m_entries.append(Entry{report, id, sending});
    return id;
}

qsizetype FeedbackOutbox::indexOf(quint64 id) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].id == id)
            return i;
    }
    return -1;
}

bool FeedbackOutbox::removeWithOlderOfRun(quint64 id, const QString &runID)
{
    return m_entries.removeIf([id, &runID](const Entry &entry) {
        return entry.id == id || (entry.id < id && entry.report.runID == runID);
    }) > 0;
}

void FeedbackOutbox::trimToCapacity()
{
    // Reports on their way are not counted: their outcome may still remove them, and
    // an older report must not be lost for one that never stays.
    qsizetype excess = std::count_if(m_entries.cbegin(), m_entries.cend(), [](const Entry &e) { return !e.sending; })
        - capacity;
    for (qsizetype at = 0; excess > 0 && at < m_entries.size();) {
        if (m_entries[at].sending) {
            ++at;
        } else {
            m_entries.removeAt(at);
            --excess;
        }
    }
}

void FeedbackOutbox::enqueue(const FeedbackRequest &report)
{
    m_entries.removeIf([&report](const Entry &entry) { return entry.report.runID == report.runID; });
    append(report, false);
    trimToCapacity();
    save();
}

QList<FeedbackRequest> FeedbackOutbox::decodeSaved(const QString &text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isArray())
        return {};
    QList<FeedbackRequest> pending;
    try {
        for (const QJsonValue &value : document.array()) {
            if (!value.isObject())
                return {};
            pending.append(FeedbackRequest::fromJson(value.toObject()));
        }
    } catch (const std::exception &) {
        return {};
    }
    return pending;
}

QString FeedbackOutbox::encodeSaved(const QList<FeedbackRequest> &pending)
{
    QJsonArray array;
    for (const FeedbackRequest &request : pending)
        array.append(request.toJson());
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}
