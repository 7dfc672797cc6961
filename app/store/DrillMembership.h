#pragma once

#include "app/store/ChunkRecord.h"
#include "app/store/MistakeRecord.h"
#include "app/store/ModelContext.h"
#include "core/models/CorrectionResult.h"
#include "core/system/Calendar.h"

#include <memory>
#include <optional>

class Preferences;

// The stored record of an answer: its mistake's record, or else its chunk's; at most one
// of the two is set.
struct StoredDrillRecord
{
    std::shared_ptr<MistakeRecord> mistake;
    std::shared_ptr<ChunkRecord> chunk;

    bool isEmpty() const { return !mistake && !chunk; }
};

// The answer's record: with a mistake, the most recently seen mistake record of the same
// wrong and fix (letter case ignored), the chunk not looked at; otherwise the newest chunk
// record of the same English. Nothing without a result or when nothing matches.
StoredDrillRecord storedRecord(const std::optional<CorrectionResult> &result, ModelContext &context);

// The answer's stored record is still being drilled: its card is not mastered. False when
// nothing of it is stored.
bool isInDrill(const CorrectionResult &result, ModelContext &context);

// What the panel tells of the answer's record: whether it is in the drill, whether that
// can be told as saved (not while the store fails and the record is not in its file, a
// save waiting for room on the disk) and how often its mistake or chunk was seen (0 when
// nothing is stored).
struct DrillStatus
{
    bool inDrill = false;
    bool stored = false;
    qint64 seenCount = 0;
};
DrillStatus drillStatus(const CorrectionResult &result, ModelContext &context);

// The card of a record the user says is known: 180 days away, never drilled before then.
ReviewCard knownCard(const QDateTime &now, const Calendar &calendar = Calendar::current());

// What the panel's store actions need of the answer on show.
struct DrillAnswer
{
    std::optional<CorrectionResult> result;
    // The text the user wrote, untrimmed.
    QString input;
    std::optional<QString> sourceApp;
    bool usedOffline = false;
};

// Takes the answer's record out of the drill (a deleted mistake's server id is remembered,
// so that sync does not bring it back), or saves the answer to it when nothing is
// stored. A record is taken out only when that reaches the store: while the store can't
// write (a full disk, a damaged file) it stays in the drill as it was. The record taken
// out is kept in `takenOut`: saving the same answer again puts that record back as it
// was (texts, category, counts, card, server id, which is no longer among the deleted
// ones); other answers are recorded as new sightings. Saves; a save of a record added
// or put back that fails waits for the next one, and the record is not told as stored.
void toggleSavedToDrill(const DrillAnswer &answer, StoredDrillRecord &takenOut, Preferences &prefs,
                        ModelContext &context, const QDateTime &now, const Calendar &calendar = Calendar::current());

// Gives the answer's stored record the known card; nothing when nothing is stored. Saves;
// while the store can't write, the record keeps the card it had.
void markAsKnown(const std::optional<CorrectionResult> &result, ModelContext &context, const QDateTime &now,
                 const Calendar &calendar = Calendar::current());
