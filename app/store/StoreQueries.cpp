/*
 * Sorts, records, erases and counts the store's records through a ModelContext. The context hands
 * out shared objects, so changing a fetched record is enough to have it written at the next save,
 * while new records need insert(). Where a mistake carries a server id, its deletion is a two-step
 * affair: the id goes into the preferences and onto the disk first, and the delete is queued in
 * the context after that.
 */
#include "app/store/StoreQueries.h"

#include "app/services/Preferences.h"
#include "app/services/SettingsValues.h"
#include "core/learning/DrillScheduler.h"
#include "core/text/Unicode.h"

#include <algorithm>

// The list is the caller's own, but its records are the context's objects. fetchAll promises no
// order, so records with equal dates stay in whatever order it gave.
QList<std::shared_ptr<MistakeRecord>> allMistakes(ModelContext &context)
{
    auto records = context.fetchAll<MistakeRecord>();
    std::stable_sort(records.begin(), records.end(),
                     [](const auto &a, const auto &b) { return a->lastSeenAt > b->lastSeenAt; });
    return records;
}

QList<std::shared_ptr<ChunkRecord>> allChunks(ModelContext &context)
{
    auto records = context.fetchAll<ChunkRecord>();
    std::stable_sort(records.begin(), records.end(),
                     [](const auto &a, const auto &b) { return a->createdAt > b->createdAt; });
    return records;
}

namespace {

// Takes the list by value, so sorting it leaves the caller's list as it was.
QList<std::shared_ptr<CheckEvent>> oldestFirst(QList<std::shared_ptr<CheckEvent>> records)
{
    std::stable_sort(records.begin(), records.end(), [](const auto &a, const auto &b) { return a->date < b->date; });
    return records;
}

} // namespace

QList<std::shared_ptr<CheckEvent>> allEvents(ModelContext &context)
{
    return oldestFirst(context.fetchAll<CheckEvent>());
}

QList<std::shared_ptr<CheckEvent>> eventsSince(ModelContext &context, const QDateTime &from)
{
    return oldestFirst(context.fetchEventsSince(from));
}

// Queues the event, then updates or inserts the mistake and the chunk, and leaves the writing to
// the one save at the end, so they reach the file together. The returned pointers are the records
// held by the context, and either is null when the result had no such part.
RecordedCheck recordCheck(const QString &original, const CorrectionResult &result,
                          const std::optional<QString> &sourceApp, std::optional<qint64> remoteID, bool needsSync,
                          const std::optional<QString> &runID, const std::optional<QString> &sourceBundleID,
                          bool recordEvent, const QDateTime &now, ModelContext &context, const Calendar &calendar)
{
    RecordedCheck recorded;
    if (recordEvent) {
        auto event = std::make_shared<CheckEvent>(now, result.mode, sourceApp);
        event->original = original;
        event->corrected = result.corrected;
        event->sourceBundleID = sourceBundleID;
        if (result.mistake) {
            event->wrong = result.mistake->wrong;
            event->fix = result.mistake->fix;
        }
        context.insert(event);
    }

    if (result.mistake) {
        const Mistake &mistake = *result.mistake;
        // The keys of the new mistake are made once, before the scan. Both wrong and fix have to
        // match: the same wrong text with another fix becomes a record of its own.
        const QString wrong = Unicode::caselessKey(mistake.wrong);
        const QString fix = Unicode::caselessKey(mistake.fix);
        for (const auto &record : context.fetchAll<MistakeRecord>()) {
            if (Unicode::caselessKey(record->wrong) == wrong && Unicode::caselessKey(record->fix) == fix) {
                recorded.mistake = record;
                break;
            }
        }
        // A reference, so the record made in the else branch also lands in recorded.mistake.
        if (auto &record = recorded.mistake) {
            record->seenCount += 1;
            record->lastSeenAt = now;
            record->original = original;
            record->corrected = result.corrected;
            // Seeing the mistake again counts as a relapse, so its card is rescheduled from `now`.
            record->setCard(DrillScheduler::relapse(record->card(), now, calendar));
            // A check without a server id keeps the one already known, whereas runID is replaced
            // even by nothing. needsSync and sourceApp are used only for a new record.
            if (remoteID)
                record->remoteID = remoteID;
            record->runID = runID;
        } else {
            record = std::make_shared<MistakeRecord>(original, result.corrected, mistake, sourceApp, remoteID,
                                                     needsSync, now, calendar);
            record->runID = runID;
            context.insert(record);
        }
    }

    if (result.chunk) {
        const QString english = Unicode::caselessKey(result.chunk->english);
        for (const auto &record : context.fetchAll<ChunkRecord>()) {
            if (Unicode::caselessKey(record->english) == english) {
                recorded.chunk = record;
                break;
            }
        }
        // A chunk met again only has its count raised; its card, texts and creation date stay as
        // they are.
        if (recorded.chunk) {
            recorded.chunk->seenCount += 1;
        } else {
            recorded.chunk = std::make_shared<ChunkRecord>(*result.chunk, sourceApp, now, calendar);
            context.insert(recorded.chunk);
        }
    }

    // The result is not passed on. After a failed save the changes stay pending in the context,
    // and the returned records already show them.
    context.save();
    return recorded;
}

// A mistake without a server id skips the settings and is simply queued for deletion. On true the
// record is gone from later fetches, but the row remains until the caller saves.
bool deleteMistake(const std::shared_ptr<MistakeRecord> &record, Preferences &prefs, ModelContext &context)
{
    if (!record)
        return false;
    if (record->remoteID) {
        const QSet<qint64> before = prefs.deletedRemoteMistakeIDs();
        QSet<qint64> deleted = before;
        deleted.insert(*record->remoteID);
        prefs.setDeletedRemoteMistakeIDs(deleted);
        // The id reaches the disk before the delete can be committed: a program that
        // ends in between keeps the record (whose id a sync knows anyway), never a
        // deleted record whose next sync brings it back.
        if (!SettingsValues::syncToDisk(prefs.defaults())) {
            // Puts the set in the preferences back, so a kept mistake is not listed as deleted.
            prefs.setDeletedRemoteMistakeIDs(before);
            return false;
        }
    }
    context.remove(record);
    return true;
}

bool eraseLocalData(Preferences &prefs, ModelContext &context)
{
    const QSet<qint64> before = prefs.deletedRemoteMistakeIDs();
    QSet<qint64> deleted = before;
    // Adds to the ids already remembered: with 5 known and stored mistakes having ids 7 and none,
    // the set becomes 5 and 7.
    for (const auto &record : allMistakes(context)) {
        if (record->remoteID)
            deleted.insert(*record->remoteID);
    }
    // The ids reach the disk before the deletes are committed: a program that ends
    // between the two keeps its mistakes (whose ids a sync knows anyway), never an
    // empty store whose next sync brings every erased mistake back.
    prefs.setDeletedRemoteMistakeIDs(deleted);
    if (!SettingsValues::syncToDisk(prefs.defaults())) {
        prefs.setDeletedRemoteMistakeIDs(before);
        return false;
    }
    context.removeAll<MistakeRecord>();
    context.removeAll<ChunkRecord>();
    context.removeAll<CheckEvent>();
    if (!context.save()) {
        // Without this the deletes would stay pending, and a later save could still carry them out
        // after false was returned.
        context.discardChanges();
        // Only ids of mistakes that are really gone: a later sync must not skip kept ones.
        prefs.setDeletedRemoteMistakeIDs(before);
        SettingsValues::syncToDisk(prefs.defaults());
        return false;
    }
    return true;
}

// A record due exactly at `now` counts. One with an invalid due date counts too, as Qt orders
// invalid dates before valid ones.
qint64 dueCount(const QDateTime &now, ModelContext &context)
{
    qint64 count = 0;
    for (const auto &record : allMistakes(context))
        count += record->due <= now ? 1 : 0;
    for (const auto &record : allChunks(context))
        count += record->due <= now ? 1 : 0;
    return count;
}

std::optional<RecentCheck> recentCheck(const CheckEvent &event)
{
    if (!event.corrected)
        return std::nullopt;
    RecentCheck check;
    // An event stored without an id gets a random one here. It is not written back, so each call
    // gives such an event a different id.
    check.id = (event.id ? *event.id : QUuid::createUuid()).toString(QUuid::WithoutBraces).toUpper();
    check.date = event.date;
    check.original = event.original.value_or(QString());
    check.corrected = *event.corrected;
    check.sourceApp = event.sourceApp;
    check.sourceBundleID = event.sourceBundleID;
    check.wrong = event.wrong;
    check.fix = event.fix;
    return check;
}
