#include "app/store/DrillMembership.h"

#include "app/services/Preferences.h"
#include "app/services/SettingsValues.h"
#include "app/store/StoreQueries.h"
#include "core/text/Unicode.h"

namespace {

bool sameMistake(const Mistake &mistake, const MistakeRecord &record)
{
    return Unicode::lowercased(record.wrong) == Unicode::lowercased(mistake.wrong)
        && Unicode::lowercased(record.fix) == Unicode::lowercased(mistake.fix);
}

// Puts a record taken out of the drill back as it was: at its row again while its delete
// waits for a save, else as a new row; its server id no longer among the deleted ones.
void putBack(const StoredDrillRecord &record, Preferences &prefs, ModelContext &context)
{
    if (record.chunk) {
        context.insert(record.chunk);
        return;
    }
    if (!record.mistake)
        return;
    context.insert(record.mistake);
    if (record.mistake->remoteID) {
        QSet<qint64> deleted = prefs.deletedRemoteMistakeIDs();
        if (deleted.remove(*record.mistake->remoteID)) {
            prefs.setDeletedRemoteMistakeIDs(deleted);
            (void)SettingsValues::syncToDisk(prefs.defaults());
        }
    }
}

// Puts back the record that was taken out of the drill for this answer; false when
// `takenOut` holds none of the answer's.
bool restore(const CorrectionResult &result, StoredDrillRecord &takenOut, Preferences &prefs, ModelContext &context)
{
    const StoredDrillRecord record = takenOut;
    if (result.mistake) {
        if (!record.mistake || !sameMistake(*result.mistake, *record.mistake))
            return false;
    } else if (!result.chunk || !record.chunk
               || Unicode::lowercased(record.chunk->english) != Unicode::lowercased(result.chunk->english)) {
        return false;
    }
    takenOut = {};
    putBack(record, prefs, context);
    (void)context.save();
    return true;
}

// Takes the record out of the drill only when its delete reaches the store: while the store
// can't write (a full disk) the record stays in the drill as it was, in memory as in the
// file, and is not told as taken out.
void takeOut(const StoredDrillRecord &stored, StoredDrillRecord &takenOut, Preferences &prefs, ModelContext &context)
{
    if (stored.mistake) {
        if (!deleteMistake(stored.mistake, prefs, context))
            return;
    } else {
        context.remove(stored.chunk);
    }
    if (context.save())
        takenOut = stored;
    else
        putBack(stored, prefs, context);
}

// Gives the record the known card once that reaches the store; while the store can't
// write, the record keeps the card it had.
template<typename Record>
void giveKnownCard(const std::shared_ptr<Record> &record, const ReviewCard &card, ModelContext &context)
{
    const ReviewCard before = record->card();
    record->setCard(card);
    if (!context.save())
        record->setCard(before);
}

} // namespace

StoredDrillRecord storedRecord(const std::optional<CorrectionResult> &result, ModelContext &context)
{
    if (!result)
        return {};
    if (const auto &mistake = result->mistake) {
        for (const auto &record : allMistakes(context)) {
            if (sameMistake(*mistake, *record))
                return {record, nullptr};
        }
        return {};
    }
    if (const auto &chunk = result->chunk) {
        const QString english = Unicode::lowercased(chunk->english);
        for (const auto &record : allChunks(context)) {
            if (Unicode::lowercased(record->english) == english)
                return {nullptr, record};
        }
    }
    return {};
}

bool isInDrill(const CorrectionResult &result, ModelContext &context)
{
    return drillStatus(result, context).inDrill;
}

DrillStatus drillStatus(const CorrectionResult &result, ModelContext &context)
{
    const StoredDrillRecord stored = storedRecord(result, context);
    // While the store works, a change not yet saved (a sync waiting for the service) is
    // on its way to the file; only after a failure is it in doubt.
    const bool writing = !context.failure().has_value();
    DrillStatus status;
    if (stored.mistake) {
        status.inDrill = !stored.mistake->card().isMastered();
        status.stored = writing || context.isStored(stored.mistake);
        status.seenCount = stored.mistake->seenCount;
    } else if (stored.chunk) {
        status.inDrill = !stored.chunk->card().isMastered();
        status.stored = writing || context.isStored(stored.chunk);
        status.seenCount = stored.chunk->seenCount;
    }
    return status;
}

ReviewCard knownCard(const QDateTime &now, const Calendar &calendar)
{
    constexpr qint64 days = 180;
    const QDateTime due = calendar.addingDays(now, int(days));
    return ReviewCard(2.8, days, 5, 0, due.isValid() ? due : now);
}

void toggleSavedToDrill(const DrillAnswer &answer, StoredDrillRecord &takenOut, Preferences &prefs,
                        ModelContext &context, const QDateTime &now, const Calendar &calendar)
{
    if (const StoredDrillRecord stored = storedRecord(answer.result, context); !stored.isEmpty())
        takeOut(stored, takenOut, prefs, context);
    else if (answer.result && !restore(*answer.result, takenOut, prefs, context))
        (void)recordCheck(answer.input, *answer.result, answer.sourceApp, std::nullopt, answer.usedOffline,
                          std::nullopt, std::nullopt, false, now, context, calendar);
}

void markAsKnown(const std::optional<CorrectionResult> &result, ModelContext &context, const QDateTime &now,
                 const Calendar &calendar)
{
    const StoredDrillRecord stored = storedRecord(result, context);
    const ReviewCard card = knownCard(now, calendar);
    if (stored.mistake)
        giveKnownCard(stored.mistake, card, context);
    else if (stored.chunk)
        giveKnownCard(stored.chunk, card, context);
    else
        (void)context.save();
}
