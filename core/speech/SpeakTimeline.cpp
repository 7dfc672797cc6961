/*
 * Picks the word to highlight by its start time, using the scan shared with other lists.
 */
#include "core/speech/SpeakTimeline.h"

std::optional<qsizetype> SpeakTimeline::wordIndex(qint64 t, const QList<SpokenWord> &words)
{
    return indexAt(t, words, [](const SpokenWord &word) { return word.startMs; });
}
