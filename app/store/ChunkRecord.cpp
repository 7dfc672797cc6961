/*
 * Builds a record from a chunk and converts between its separate review fields and a ReviewCard,
 * the form in which the review state is read and replaced as a whole.
 */
#include "app/store/ChunkRecord.h"

#include "core/learning/DrillScheduler.h"

ChunkRecord::ChunkRecord(const Chunk &chunk, std::optional<QString> sourceApp, const QDateTime &now,
                         const Calendar &calendar)
    : createdAt(now)
    , english(chunk.english)
    , turkish(chunk.turkish)
    , noteTR(chunk.noteTR)
    , noteEN(chunk.noteEN)
    , sourceApp(std::move(sourceApp))
{
    // Overrides the review defaults of the header, so a new record starts with the scheduler's
    // first card.
    setCard(DrillScheduler::newCard(now, calendar));
}

ReviewCard ChunkRecord::card() const
{
    return ReviewCard(ease, intervalDays, reps, lapses, due);
}

void ChunkRecord::setCard(const ReviewCard &card)
{
    ease = card.ease;
    intervalDays = card.intervalDays;
    reps = card.reps;
    lapses = card.lapses;
    due = card.due;
}
