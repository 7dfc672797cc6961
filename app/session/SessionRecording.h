#pragma once

#include "app/store/ModelContext.h"
#include "core/models/CorrectionResult.h"

#include <QDateTime>

#include <optional>

class CorrectionSession;

// Records a finished run: its check event, its mistake and its chunk. Gives how often the
// stored mistake has been seen (else the chunk, else 0), which the panel shows.
qint64 recordSessionResult(const CorrectionSession &session, const CorrectionResult &result,
                           std::optional<qint64> serverMistakeID, ModelContext &context,
                           const QDateTime &now = QDateTime::currentDateTimeUtc());

// Counts one attempt to write the fix again from memory on the stored mistake (letter
// case ignored), else on the stored chunk.
void recordRetryResult(const CorrectionResult &result, bool correct, ModelContext &context);
