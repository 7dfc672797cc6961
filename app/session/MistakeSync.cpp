#include "app/session/MistakeSync.h"

#include "app/services/Preferences.h"
#include "app/services/SettingsValues.h"
#include "app/store/StoreQueries.h"
#include "core/learning/SyncFilter.h"
#include "core/models/APIError.h"
#include "core/text/NativeLanguage.h"
#include "core/text/Unicode.h"

namespace {

// An ISO 8601 time stamp with or without fractional seconds; it must name its zone.
std::optional<QDateTime> readTimestamp(const QString &text)
{
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid() || time.timeSpec() == Qt::LocalTime)
        return std::nullopt;
    return time.toUTC();
}

// The record as the store holds it now: the same object or, when the store has read its
// rows again meanwhile (after an erase that could not be saved), the one with the same
// id; none once it was deleted.
std::shared_ptr<MistakeRecord> heldRecord(const std::shared_ptr<MistakeRecord> &record, ModelContext &context)
{
    std::shared_ptr<MistakeRecord> sameID;
    for (const auto &held : context.fetchAll<MistakeRecord>()) {
        if (held == record)
            return held;
        if (!sameID && held->id == record->id)
            sameID = held;
    }
    return sameID;
}

// A server id that arrived for a record the user deleted while it was being pushed: kept
// with the deleted ones on the disk at once, so that no later pull brings the mistake back.
void rememberDeleted(qint64 remoteID, Preferences &prefs)
{
    QSet<qint64> deleted = prefs.deletedRemoteMistakeIDs();
    if (deleted.contains(remoteID))
        return;
    deleted.insert(remoteID);
    prefs.setDeletedRemoteMistakeIDs(deleted);
    (void)SettingsValues::syncToDisk(prefs.defaults());
}

} // namespace

QCoro::Task<void> syncMistakes(std::shared_ptr<FexloAPI> client, Preferences &prefs, ModelContext &context,
                               SyncBackoff &backoff, Clock &clock, CancellationToken token)
{
    const QList<std::shared_ptr<MistakeRecord>> all = allMistakes(context);

    int pushed = 0;
    for (const auto &record : all) {
        if (!record->needsSync || backoff.isWaiting(record->id, clock.now()))
            continue;
        if (pushed++ == pushesPerPass)
            break;
        CorrectRequest request(record->original, prefs.level(), prefs.explainIn(), QStringLiteral("casual"),
                               InputMode::check, std::nullopt, prefs.myWords(), false, NativeLanguage::current());
        QCoro::Task<FexloAPI::Drained> pushing = client->correctAll(std::move(request), token);
        std::optional<FexloAPI::Drained> drained;
        std::exception_ptr outOfReach;
        try {
            drained = co_await std::move(pushing);
        } catch (const APIError &error) {
            if (!error.is(APIError::Case::Unreachable) && !error.isTooSlow())
                throw;
            outOfReach = std::current_exception();
        }
        if (outOfReach) {
            // Running out of time is no proof that the service is gone: its health
            // probe says whether it is.
            QCoro::Task<bool> probing = client->health(token);
            if (!co_await std::move(probing))
                std::rethrow_exception(outOfReach);
            if (token.isCancelled())
                throw OperationCancelled();
            backoff.failed(record->id, clock.now());
            continue;
        }
        backoff.succeeded(record->id);
        // The record taken out keeps its id too: put back, it is not pushed again.
        record->remoteID = drained->mistakeID;
        record->needsSync = false;
        if (const auto held = heldRecord(record, context)) {
            held->remoteID = drained->mistakeID;
            held->needsSync = false;
        } else if (drained->mistakeID) {
            rememberDeleted(*drained->mistakeID, prefs);
        }
    }

    QCoro::Task<QList<RemoteMistake>> pulling = client->mistakes(token);
    const QList<RemoteMistake> remote = co_await std::move(pulling);

    QSet<qint64> known;
    for (const auto &record : all) {
        if (record->remoteID)
            known.insert(*record->remoteID);
    }
    QList<qint64> remoteIDs;
    remoteIDs.reserve(remote.size());
    for (const RemoteMistake &mistake : remote)
        remoteIDs.append(mistake.id);
    QSet<qint64> deleted = prefs.deletedRemoteMistakeIDs();
    const QList<qint64> importable = SyncFilter::importable(remoteIDs, known, deleted);
    const QSet<qint64> importSet(importable.cbegin(), importable.cend());
    bool deletedGrew = false;

    for (const RemoteMistake &pulled : remote) {
        if (!importSet.contains(pulled.id))
            continue;
        const QString wrong = Unicode::caselessKey(pulled.wrong);
        const QString fix = Unicode::caselessKey(pulled.fix);
        std::shared_ptr<MistakeRecord> match;
        for (const auto &record : all) {
            if (Unicode::caselessKey(record->wrong) == wrong && Unicode::caselessKey(record->fix) == fix) {
                match = record;
                break;
            }
        }
        if (match) {
            // A record keeps the server id it has: taking a duplicate's id would swap ids
            // on every pass and let a deleted one come back. The duplicate then belongs
            // to the record, so it is never imported, also after the record is deleted.
            if (!match->remoteID) {
                match->remoteID = pulled.id;
            } else if (*match->remoteID != pulled.id) {
                deleted.insert(pulled.id);
                deletedGrew = true;
            }
            continue;
        }
        const QDateTime seen = readTimestamp(pulled.lastSeenAt).value_or(clock.now());
        auto record = std::make_shared<MistakeRecord>(
            pulled.originalSentence, pulled.correctedSentence,
            Mistake(pulled.wrong, pulled.fix, pulled.category, pulled.explanation, QString()), syncedSourceApp,
            pulled.id, false, seen);
        record->seenCount = pulled.seenCount;
        context.insert(record);
    }
    if (deletedGrew)
        prefs.setDeletedRemoteMistakeIDs(deleted);
    context.save();
}
