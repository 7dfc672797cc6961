#pragma once

#include "core/FexloCoreExport.h"
#include "core/client/FexloAPI.h"
#include "core/models/FeedbackRequest.h"
#include "core/system/Cancellation.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

// What became of one submitted feedback report.
class FEXLOCORE_EXPORT FeedbackOutcome
{
public:
    enum class Kind { rejected, sent, queued };

    // The service refused it for good; `message` is for the user.
    static FeedbackOutcome rejected(QString message) { return FeedbackOutcome(Kind::rejected, std::move(message)); }
    static FeedbackOutcome sent() { return FeedbackOutcome(Kind::sent, {}); }
    // Held for a later try.
    static FeedbackOutcome queued() { return FeedbackOutcome(Kind::queued, {}); }

    Kind kind() const { return m_kind; }
    QString message() const { return m_message; }

    bool operator==(const FeedbackOutcome &other) const = default;

private:
    FeedbackOutcome(Kind kind, QString message)
        : m_kind(kind)
        , m_message(std::move(message))
    {
    }
    Kind m_kind;
    QString m_message;
};

// Feedback reports on their way to the service: sent at once when possible, kept when
// the failure is passing, dropped when the service refuses them, and sent later oldest
// first. Every change of the pending list is handed at once to `persist`, whole, so the
// saved copy always equals `pending` and no report is lost across a restart. Main
// thread; operations suspend while a report is on its way, and others may run meanwhile.
// No operation throws.
class FEXLOCORE_EXPORT FeedbackOutbox
{
public:
    using Persist = std::function<void(const QList<FeedbackRequest> &)>;

    // The most reports kept for later; a report on its way is not counted until its
    // outcome keeps it.
    static constexpr int capacity = 50;

    // `pending`: the saved list, oldest first. Nothing is sent or saved here.
    FeedbackOutbox(QList<FeedbackRequest> pending, Persist persist);

    FeedbackOutbox(const FeedbackOutbox &) = delete;
    FeedbackOutbox &operator=(const FeedbackOutbox &) = delete;

    const QList<FeedbackRequest> &pending() const { return m_pending; }

    // Sends a report through `client` (none: keeps it for later) and, once it is sent,
    // whatever else is pending. The outbox must outlive the returned task.
    QCoro::Task<FeedbackOutcome> submit(FeedbackRequest report, std::shared_ptr<FexloAPI> client,
                                        CancellationToken token = {});
    // Sends the pending reports oldest first, until one fails for a passing reason.
    QCoro::Task<void> flush(std::shared_ptr<FexloAPI> client, CancellationToken token = {});
    // Adds a report: an older one of the same run gives way, and only the newest
    // `capacity` reports stay.
    void enqueue(const FeedbackRequest &report);

    // The saved form of a pending list, oldest first: a JSON array of reports. Anything
    // else (not JSON, not an array, a report that does not decode) reads as no reports.
    static QList<FeedbackRequest> decodeSaved(const QString &text);
    static QString encodeSaved(const QList<FeedbackRequest> &pending);

    // One send of a report, as an outcome.
    static QCoro::Task<FeedbackOutcome> classify(FeedbackRequest report, std::shared_ptr<FexloAPI> client,
                                                 CancellationToken token);

private:
    // One pending report. Reports are told apart by `id`, never by value: equal reports
    // may be pending twice (a report submitted again while its copy waits). Ids grow
    // with every addition, so a lower id is an older report.
    struct Entry
    {
        FeedbackRequest report;
        quint64 id = 0;
        // A submit is sending it: a flush leaves it alone meanwhile.
        bool sending = false;
    };

    quint64 append(const FeedbackRequest &report, bool sending);
    qsizetype indexOf(quint64 id) const;
    // Removes the entry `id` (when still pending) and every older entry of `runID`;
    // false when nothing was removed.
    bool removeWithOlderOfRun(quint64 id, const QString &runID);
    void trimToCapacity();
    // Brings `pending()` up to date and hands it to `persist`.
    void save();

    QList<Entry> m_entries;
    QList<FeedbackRequest> m_pending;
    quint64 m_nextID = 1;
    Persist m_persist;
};
