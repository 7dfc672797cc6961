#pragma once

#include "core/FexloCoreExport.h"
#include "core/speech/SpokenWord.h"

#include <QList>

#include <optional>

namespace SpeakTimeline {

// The word to highlight at playback time `t` ms: the one before the first word that
// starts later than `t` (end times are not consulted, so a word stays lit through the
// pause after it); nothing before the first word starts.
FEXLOCORE_EXPORT std::optional<qsizetype> wordIndex(qint64 t, const QList<SpokenWord> &words);

// The same forward scan over any list, given each element's start.
template<typename List, typename StartOf>
std::optional<qsizetype> indexAt(qint64 t, const List &items, StartOf startOf)
{
    if (items.isEmpty() || t < startOf(items.at(0)))
        return std::nullopt;
    if (items.size() == 1 || t < startOf(items.at(1)))
        return 0;
    for (qsizetype k = 2; k < items.size(); ++k) {
        if (startOf(items.at(k)) > t)
            return k - 1;
    }
    return items.size() - 1;
}

} // namespace SpeakTimeline
