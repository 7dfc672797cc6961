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

// Puts back the record that was taken out of the drill for this answer; false when
// `takenOut` holds none of the answer's.
bool restore(const CorrectionResult &result, StoredDrillRecord &takenOut, Preferences &prefs, ModelContext &context)
{
    if (result.mistake) {
        const std::shared_ptr<MistakeRecord> record = takenOut.mistake;
        if (!record || !sameMistake(*result.mistake, *record))
            return false;
        takenOut = {};
        context.insert(record);
        (void)context.save();
        // Back in the drill, its server id is no longer one the user deleted.
        if (record->remoteID) {
            QSet<qint64> deleted = prefs.deletedRemoteMistakeIDs();
            if (deleted.remove(*record->remoteID)) {
                prefs.setDeletedRemoteMistakeIDs(deleted);
                (void)SettingsValues::syncToDisk(prefs.defaults());
            }
        }
        return true;
    }
    const std::shared_ptr<ChunkRecord> record = takenOut.chunk;
    if (!result.chunk || !record || Unicode::lowercased(record->english) != Unicode::lowercased(result.chunk->english))
        return false;
    takenOut = {};
    context.insert(record);
    (void)context.save();
    return true;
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
    const StoredDrillRecord stored = storedRecord(answer.result, context);
    if (stored.mistake) {
        if (deleteMistake(stored.mistake, prefs, context))
            takenOut = stored;
    } else if (stored.chunk) {
        context.remove(stored.chunk);
        takenOut = stored;
    } else if (answer.result && restore(*answer.result, takenOut, prefs, context)) {
        return;
    } else if (answer.result) {
        (void)recordCheck(answer.input, *answer.result, answer.sourceApp, std::nullopt, answer.usedOffline,
                          std::nullopt, std::nullopt, false, now, context, calendar);
    }
    (void)context.save();
}

void markAsKnown(const std::optional<CorrectionResult> &result, ModelContext &context, const QDateTime &now,
                 const Calendar &calendar)
{
    const StoredDrillRecord stored = storedRecord(result, context);
    const ReviewCard card = knownCard(now, calendar);
    if (stored.mistake)
        stored.mistake->setCard(card);
    else if (stored.chunk)
        stored.chunk->setCard(card);
    (void)context.save();
}
