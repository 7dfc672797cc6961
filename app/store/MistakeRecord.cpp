/*
 * Builds a stored mistake and turns its flat fields into the value types used elsewhere and back.
 * setCard() spreads a ReviewCard over five fields and card() joins them again as a copy, so a
 * change to that copy reaches the record only through setCard().
 */
#include "app/store/MistakeRecord.h"

#include "core/learning/DrillScheduler.h"

MistakeRecord::MistakeRecord(QString original, QString corrected, const Mistake &mistake,
                             std::optional<QString> sourceApp, std::optional<qint64> remoteID, bool needsSync,
                             const QDateTime &now, const Calendar &calendar)
    : createdAt(now)
    , lastSeenAt(now)
    , original(std::move(original))
    , corrected(std::move(corrected))
    , wrong(mistake.wrong)
    , fix(mistake.fix)
    , category(mistake.category)
    , explanationTR(mistake.explanationTR)
    , explanationEN(mistake.explanationEN)
    , sourceApp(std::move(sourceApp))
    , remoteID(remoteID)
    , needsSync(needsSync)
{
    setCard(DrillScheduler::newCard(now, calendar));
}

ReviewCard MistakeRecord::card() const
{
    return ReviewCard(ease, intervalDays, reps, lapses, due);
}

void MistakeRecord::setCard(const ReviewCard &card)
{
    ease = card.ease;
    intervalDays = card.intervalDays;
    reps = card.reps;
    lapses = card.lapses;
    due = card.due;
}

QString MistakeRecord::explanation(ExplainLanguage language) const
{
    // A temporary Mistake is built from the stored fields so that the choice of language stays in
    // one place.
    return Mistake(wrong, fix, category, explanationTR, explanationEN).explanation(language);
}
