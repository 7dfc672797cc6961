#include "app/store/DrillMembership.h"

#include "app/store/StoreQueries.h"
#include "core/text/Unicode.h"

StoredDrillRecord storedRecord(const std::optional<CorrectionResult> &result, ModelContext &context)
{
    if (!result)
        return {};
    if (const auto &mistake = result->mistake) {
        const QString wrong = Unicode::lowercased(mistake->wrong);
        const QString fix = Unicode::lowercased(mistake->fix);
        for (const auto &record : allMistakes(context)) {
            if (Unicode::lowercased(record->wrong) == wrong && Unicode::lowercased(record->fix) == fix)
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
    const StoredDrillRecord stored = storedRecord(result, context);
    if (stored.mistake)
        return !stored.mistake->card().isMastered();
    if (stored.chunk)
        return !stored.chunk->card().isMastered();
    return false;
}

ReviewCard knownCard(const QDateTime &now, const Calendar &calendar)
{
    constexpr qint64 days = 180;
    const QDateTime due = calendar.addingDays(now, int(days));
    return ReviewCard(2.8, days, 5, 0, due.isValid() ? due : now);
}

void toggleSavedToDrill(const DrillAnswer &answer, Preferences &prefs, ModelContext &context, const QDateTime &now,
                        const Calendar &calendar)
{
    const StoredDrillRecord stored = storedRecord(answer.result, context);
    if (stored.mistake) {
        deleteMistake(stored.mistake, prefs, context);
    } else if (stored.chunk) {
        context.remove(stored.chunk);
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
