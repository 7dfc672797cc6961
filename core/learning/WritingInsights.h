#pragma once

#include "core/FexloCoreExport.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// Two small statistics over the user's checks: the words written most often across
// texts, and the number of checks per source application.
namespace WritingInsights {

struct FEXLOCORE_EXPORT Count
{
    QString key;
    qint64 count = 0;

    QString id() const { return key; }
    bool operator==(const Count &other) const = default;
};

struct FEXLOCORE_EXPORT SourceRow
{
    std::optional<QString> source; // nothing for text typed into the panel
    qint64 count = 0;
};

// The label of checks without a source application.
FEXLOCORE_EXPORT QString typedLabel();
// English function words and contractions, then folded Turkish function words.
FEXLOCORE_EXPORT const QSet<QString> &stopWords();

// Lower-cased words found in two or more texts (each text counts a word once), leaving
// out stop words and words shorter than `minLength` characters; most frequent first,
// equal counts by word; at most `limit` (not negative) entries.
FEXLOCORE_EXPORT QList<Count> topWords(const QStringList &texts, qsizetype limit, qsizetype minLength);
// The summed checks per source, most first, equal counts by name.
FEXLOCORE_EXPORT QList<Count> bySource(const QList<SourceRow> &rows);

} // namespace WritingInsights
