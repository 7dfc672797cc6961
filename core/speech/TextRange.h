#pragma once

#include "core/FexloCoreExport.h"

#include <QString>
#include <QtGlobal>

// A stretch of a text in UTF-16 code units: where it starts and how long it is.
struct FEXLOCORE_EXPORT TextRange
{
    qsizetype location = 0;
    qsizetype length = 0;

    qsizetype end() const { return location + length; }
    // Shares at least one unit with `other`.
    bool overlaps(const TextRange &other) const;
    // Lies within `text` and cuts no surrogate pair at either end.
    bool isValidIn(const QString &text) const;

    bool operator==(const TextRange &other) const = default;
};
