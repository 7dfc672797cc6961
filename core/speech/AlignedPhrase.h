#pragma once

#include "core/FexloCoreExport.h"
#include "core/speech/TextRange.h"

#include <QString>

#include <optional>

// One phrase placed on the text, with its playback times.
struct FEXLOCORE_EXPORT AlignedPhrase
{
    // As written in the text itself.
    QString en;
    // Its meaning; absent when the service gave none or it was blank.
    std::optional<QString> tr;
    qint64 startMs = 0;
    qint64 endMs = 0;
    TextRange range;

    // Phrases of one text are identified by where they start.
    qsizetype id() const { return range.location; }

    bool operator==(const AlignedPhrase &other) const = default;
};
