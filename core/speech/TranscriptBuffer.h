#pragma once

#include "core/FexloCoreExport.h"

#include <QString>

#include <optional>

// Collects one live transcript from partial and final recognition results.
struct FEXLOCORE_EXPORT TranscriptBuffer
{
    // The final results so far, joined with single spaces.
    QString finalized;
    // The newest partial result; replaced by each partial result, cleared by a final one.
    QString volatileText;

    // Adds one recognition result (trimmed first).
    void apply(const QString &result, bool isFinal);
    // The whole transcript so far.
    QString text() const;
    // The transcript to send; nothing when it is blank.
    std::optional<QString> submission() const;

    bool operator==(const TranscriptBuffer &other) const = default;
};
