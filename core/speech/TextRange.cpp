/*
 * Compares text ranges with each other and checks them against a string.
 */
#include "core/speech/TextRange.h"

#include "core/text/Unicode.h"

#include <algorithm>

bool TextRange::overlaps(const TextRange &other) const
{
    // The shared part runs from the later start to the earlier end. Units 0–3 and 3–5 give 3 < 3,
    // so ranges that only touch do not overlap.
    return std::max(location, other.location) < std::min(end(), other.end());
}

bool TextRange::isValidIn(const QString &text) const
{
    // The bounds come first, so the surrogate checks only see offsets within the text.
    return location >= 0 && length >= 0 && end() <= text.size() && Unicode::isValidUtf16Offset(text, location)
        && Unicode::isValidUtf16Offset(text, end());
}
