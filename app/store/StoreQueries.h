#pragma once

#include "app/store/CheckEvent.h"
#include "app/store/ChunkRecord.h"
#include "app/store/MistakeRecord.h"
#include "app/store/ModelContext.h"
#include "core/learning/RecentCheck.h"
#include "core/models/CorrectionResult.h"
#include "core/system/Calendar.h"

#include <memory>
#include <optional>

class Preferences;

// Reading and writing the store as a whole. Store failures never reach the user: a
// failed read is an empty list, a failed save is dropped. Main thread, main context.

// Every mistake, most recently seen first.
QList<std::shared_ptr<MistakeRecord>> allMistakes(ModelContext &context);
// Every chunk, newest first.
QList<std::shared_ptr<ChunkRecord>> allChunks(ModelContext &context);
// Every check event, oldest first.
QList<std::shared_ptr<CheckEvent>> allEvents(ModelContext &context);
// The check events dated at or after `from`, oldest first.
QList<std::shared_ptr<CheckEvent>> eventsSince(ModelContext &context, const QDateTime &from);

struct RecordedCheck
{
    std::shared_ptr<MistakeRecord> mistake;
    std::shared_ptr<ChunkRecord> chunk;
};

// Records one finished check: the event (when `recordEvent`), the mistake (a second
// sighting, letter case ignored, updates the stored record and relapses its card) and
// the chunk. Saves once.
RecordedCheck recordCheck(const QString &original, const CorrectionResult &result,
                          const std::optional<QString> &sourceApp, std::optional<qint64> remoteID, bool needsSync,
                          const std::optional<QString> &runID, const std::optional<QString> &sourceBundleID,
                          bool recordEvent, const QDateTime &now, ModelContext &context,
                          const Calendar &calendar = Calendar::current());

// Deletes one mistake (the caller saves), after its server id is remembered on the disk;
// false, and nothing deleted, when the settings file can't be written.
bool deleteMistake(const std::shared_ptr<MistakeRecord> &record, Preferences &prefs, ModelContext &context);
// Remembers every stored server id on the disk, then deletes every record in one save.
// When either fails nothing is deleted, no new id is remembered, and false is returned.
bool eraseLocalData(Preferences &prefs, ModelContext &context);
// Mistakes and chunks due at or before `now`.
qint64 dueCount(const QDateTime &now, ModelContext &context);
// A check event as the recent lists show it; nothing without a corrected text.
std::optional<RecentCheck> recentCheck(const CheckEvent &event);
